/*
 * Defines the two interface flags, both false until other code sets them.
 */
#include "ui/pointer_state.h"

bool PointerOverUI = false;
bool UIHidden = false;
