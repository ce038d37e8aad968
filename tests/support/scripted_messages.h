#pragma once
// Stands in for the message dialog: answers from a queue and records every box
// (text, type, buttons, default button) shown while it is installed.
#include "support/qt_print.h"
#include "widgets/message_dialog.h"

#include <deque>
#include <vector>

namespace testsupport {

class ScriptedMessages : public core::MessageDialogService {
public:
    ScriptedMessages();
    ~ScriptedMessages() override;

    // The next box is answered with this result (a core::ModalResult).
    ScriptedMessages& answer(int result);
    // A box with no queued answer fails the test and returns its default button's result.
    int show(const core::MessageRequest& request) override;

    const std::vector<core::MessageRequest>& shown() const { return shown_; }
    const core::MessageRequest& last() const;
    int pendingAnswers() const { return static_cast<int>(answers_.size()); }
    void clear() { shown_.clear(); }

private:
    std::deque<int> answers_;
    std::vector<core::MessageRequest> shown_;
};

}  // namespace testsupport
