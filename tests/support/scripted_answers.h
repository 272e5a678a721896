// The answers a test gives to message boxes, from a queue, for the fakes of both the core's box
// interface and the window's dialogs: one answering rule for every test.
#pragma once

#include <deque>

#include "eventlog/user_message.h"

namespace sky::test {

class ScriptedAnswers {
 public:
  // Answers in the order the questions come.
  std::deque<Answer> answers;
  // Questions that found no answer left.
  int unanswered = 0;

  // An Ok box needs no answer. A question without one is noted and answered as a closed box is:
  // Cancel where there is one, else No.
  Answer NextAnswer(AnswerButtons buttons) {
    if (buttons == AnswerButtons::kOk) return Answer::kOk;
    if (answers.empty()) {
      ++unanswered;
      return buttons == AnswerButtons::kYesNoCancel ? Answer::kCancel : Answer::kNo;
    }
    const Answer answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

}  // namespace sky::test
