#pragma once
// The goods a working building consumes and whether the town's market can supply them: red
// warning lines for a building's status text, and the "Inputs:" line of the selected building.

#include <string>

class Town;
class Building;

class CInputBase {
public:
    virtual ~CInputBase() = default;
    // The type's input good, then the good of its "FOOD" or "MINERALS" keyword; available means
    // the market holds at least one unit.
    void CheckInputs(const Town& town, const Building& building);
    virtual void Check(int good, bool available) = 0;
};

class CInputWarning : public CInputBase {
public:
    // alert and text may be null. Runs the check at once.
    CInputWarning(const Town& town, const Building& building, int* alert, std::string* text);
    void Check(int good, bool available) override;

    int* Alert;
    std::string* Text;
    const Building* Building_;
};

class CInputList : public CInputBase {
public:
    CInputList(const Town& town, const Building& building);
    void Check(int good, bool available) override;

    bool First = true;
    std::string Text;
};
