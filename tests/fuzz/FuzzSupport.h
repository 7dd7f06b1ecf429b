#pragma once

#include "Ui.h"

#include <QString>
#include <cstdio>
#include <cstdlib>

// A door whose message boxes never wait for a person (the code under test opens no other dialog).
// An error box means the run stopped on input it should have survived, so it counts as a finding.
class FuzzUi : public HeadlessUi
{
protected:
    int showMessage(const QString& text, int flags, const QString& title) override
    {
        if ((flags & 0xF0) == Critical) {
            std::fprintf(stderr, "error box: %s: %s\n", qPrintable(title), qPrintable(text));
            std::abort();
        }
        return (flags & 0x0F) == YesNo ? No : Ok;
    }
};

// Stops the run with a message when a property of the code under test does not hold.
#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__);                        \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)
