#pragma once

#include <QString>
#include <functional>

namespace hvq
{

// Runs a step that may take long and touches no connection of the caller's
// (copying a database file, the server's backup tool, work on a connection
// of its own) and returns when it is done, passing on what it throws. By
// default the step runs in place; a program with windows installs a runner
// that runs it beside its event loop, so that its windows stay alive
// meanwhile, and shows `what` the step does.
using LongStepRunner = std::function<void(const std::function<void()> &step, const QString &what)>;

void setLongStepRunner(LongStepRunner runner);
void runLongStep(const std::function<void()> &step, const QString &what = {});

} // namespace hvq
