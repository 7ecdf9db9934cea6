#pragma once
// A transfer curve of a clipping circuit, sampled at 256 equally spaced inputs, turned into a working table of
// (value, slope) pairs about an operating point so that the operating point shapes to 0. Built in the owner's Init
// and read only by its Process.

#include <memory>

namespace MV::DSP::WaveShapingTables {

struct TableEntry {
    float value;
    float slope;
};
static_assert(sizeof(TableEntry) == 2 * sizeof(float), "entries are read as float pairs");

class TableBase {
public:
    explicit TableBase(int size);
    TableBase(const TableBase&) = delete;
    TableBase& operator=(const TableBase&) = delete;

    // The class's static curve of at least Size() doubles.
    virtual const double* GetCurve() const = 0;

    // `solve` finds the operating point where the load line x = m + h*y meets the curve (m = n*bias minus the
    // feedback term, h = n*scale*feedback when `feedbackInSolve`); without it the operating output is 0.
    void BuildWorkingTable(bool solve, float bias, float scale, float feedback, bool feedbackInSolve);

    int Size() const { return size; }
    int CentreIndex() const { return centreIndex; }
    float CentreFraction() const { return centreFraction; }
    float InputScale() const { return inputScale; }
    float Feedback() const { return feedback; }
    float OperatingOutput() const { return operatingOutput; }
    const TableEntry* WorkingTable() const { return table.get(); }

protected:
    ~TableBase() = default;

private:
    int size;
    int centreIndex = 0;
    float centreFraction = 0.0f;
    float inputScale = 0.0f;
    float feedback = 0.0f;
    float operatingOutput = 0.0f;
    std::unique_ptr<TableEntry[]> table;
};

} // namespace MV::DSP::WaveShapingTables
