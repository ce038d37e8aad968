/*
 * Installs itself as the message dialog service for its lifetime, answers each box from a queue in
 * order, and records every request so tests can check what was shown.
 */
#include "support/scripted_messages.h"

#include <gtest/gtest.h>

namespace testsupport {

ScriptedMessages::ScriptedMessages() { core::setMessageDialogService(this); }

ScriptedMessages::~ScriptedMessages() {
    core::setMessageDialogService(nullptr);
    // An answer still queued at the end fails the test, because a box the test expected was never
    // shown.
    EXPECT_TRUE(answers_.empty()) << answers_.size() << " queued answers were never used";
}

ScriptedMessages& ScriptedMessages::answer(int result) {
    answers_.push_back(result);
    return *this;
}

int ScriptedMessages::show(const core::MessageRequest& request) {
    shown_.push_back(request);
    if (answers_.empty()) {
        ADD_FAILURE() << "unexpected message box: " << request.text.toStdString();
        // With no answer queued, the default button's result lets the code under test carry on.
        return core::resultOf(request.defaultButton);
    }
    const int r = answers_.front();
    answers_.pop_front();
    return r;
}

const core::MessageRequest& ScriptedMessages::last() const {
    static const core::MessageRequest none;
    if (shown_.empty()) {
        ADD_FAILURE() << "no message box was shown";
        return none;
    }
    return shown_.back();
}

}  // namespace testsupport
