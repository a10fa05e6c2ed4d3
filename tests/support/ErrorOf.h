#pragma once

#include "platform/Error.h"

#include <QString>
#include <functional>

namespace hvq::test
{

// The text of the hvq::Error an action raises; empty when it raises none.
inline QString errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Error &e) {
        return e.text();
    }
    return {};
}

} // namespace hvq::test
