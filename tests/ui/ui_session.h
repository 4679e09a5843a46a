#pragma once
#include "platform/ui/testing/scripted_session.h"
#include <gtest/gtest.h>

// Scripted dialogs and modal windows for one test: an unexpected dialog, modal window or error fails it.
class UiSession : public ui::testing::ScriptedSession {
public:
    UiSession()
        : ScriptedSession([](const QString& problem) { ADD_FAILURE() << problem.toStdString(); })
    {
    }
};
