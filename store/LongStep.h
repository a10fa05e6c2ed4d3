#pragma once

#include <functional>

namespace hvq
{

// Runs a step that may take long and touches no connection (copying a
// database file, the server's backup tool) and returns when it is done,
// passing on what it throws. By default the step runs in place; a program
// with windows installs a runner that runs it beside its event loop, so
// that its windows stay alive meanwhile.
using LongStepRunner = std::function<void(const std::function<void()> &step)>;

void setLongStepRunner(LongStepRunner runner);
void runLongStep(const std::function<void()> &step);

} // namespace hvq
