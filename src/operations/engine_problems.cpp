#include "operations/engine_problems.h"

#include "engine/zip_engine.h"

ItemProblems engineItemProblems()
{
    const ZipItemProblems recorded = ZipCommandItemProblems();
    ItemProblems problems;
    for (const ZipItemProblem& problem : recorded.items)
        problems.append({QString::fromStdString(problem.name), QString::fromStdString(problem.reason),
                         problem.leftOut});
    // The ones the engine counted without keeping them.
    for (uint64_t i = recorded.items.size(); i < recorded.total; ++i)
        problems.append(ItemProblem{});
    return problems;
}
