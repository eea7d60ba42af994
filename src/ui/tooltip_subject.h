#pragma once
// What a tooltip is about: a kind and its value. (TOOLTIP_NONE, -1) is no subject.

#include <cstdint>

#include "ui/tooltip_type.h"

struct TooltipSubject {
    TooltipKind kind = TOOLTIP_NONE;
    int32_t value = -1;
    friend bool operator==(const TooltipSubject&, const TooltipSubject&) = default;
};
