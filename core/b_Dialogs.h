#pragma once
// The three ways every subsystem talks to the user: a question, a notice and
// the floating message shown while long work runs. Callers pass a message
// code and up to two texts; code -100 shows the first text as it is.
#include <cstdint>
#include <string>

namespace tme {

// Answers of a question.
constexpr int16_t kAnswerConfirm = -1;
constexpr int16_t kAnswerRefuse = 0;
constexpr int16_t kAnswerIgnore = -2;

int16_t AskMe(int16_t code, int16_t buttons, const std::string& text1 = {},
              const std::string& text2 = {});
void TellMe(int16_t code, const std::string& text = {}, int32_t leftAlign = 0);
// Mode 1 shows, 2 changes the text, 0 removes the floating message.
void FloatMsgShow(int16_t mode, const std::string& text, int16_t cursor = 0, int16_t events = 0);

} // namespace tme
