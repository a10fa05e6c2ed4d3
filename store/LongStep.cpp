/*
 * Keeps one process-wide runner in a function-local static; runLongStep hands each step to it, or
 * runs the step directly when none is installed.
 */
#include "store/LongStep.h"

namespace hvq
{

namespace
{
LongStepRunner &installedRunner()
{
    static LongStepRunner runner;
    return runner;
}
} // namespace

void setLongStepRunner(LongStepRunner runner)
{
    installedRunner() = std::move(runner);
}

void runLongStep(const std::function<void()> &step, const QString &what)
{
    if (const LongStepRunner &runner = installedRunner())
        runner(step, what);
    else
        step();
}

} // namespace hvq
