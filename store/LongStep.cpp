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

void runLongStep(const std::function<void()> &step)
{
    if (const LongStepRunner &runner = installedRunner())
        runner(step);
    else
        step();
}

} // namespace hvq
