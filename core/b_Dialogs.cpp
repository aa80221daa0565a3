#include "core/b_Dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "core/c_Lang.h"
#include "platform/Ansi.h"

namespace tme {

namespace {
QString MessageText(int16_t code, const std::string& t1, const std::string& t2) {
    if (code == -100) return AnsiToQString(t1);
    return AnsiToQString(LangText(code, t1, t2));
}
bool HaveScreen() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }
} // namespace

int16_t AskMe(int16_t code, int16_t buttons, const std::string& text1, const std::string& text2) {
    if (!HaveScreen()) return kAnswerRefuse;
    QMessageBox box(QMessageBox::Question, QStringLiteral("ThreadmoorEdt"), MessageText(code, text1, text2));
    QPushButton* refuse = box.addButton(QMessageBox::No);
    QPushButton* confirm = box.addButton(QMessageBox::Yes);
    QPushButton* ignore = buttons == 2 ? box.addButton(QMessageBox::Ignore) : nullptr;
    box.setDefaultButton(buttons == 1 ? confirm : buttons == 2 ? ignore : refuse);
    box.exec();
    if (box.clickedButton() == confirm) return kAnswerConfirm;
    if (ignore && box.clickedButton() == ignore) return kAnswerIgnore;
    return kAnswerRefuse;
}

void TellMe(int16_t code, const std::string& text, int32_t) {
    if (!HaveScreen()) return;
    QMessageBox box(QMessageBox::Information, QStringLiteral("ThreadmoorEdt"), MessageText(code, text, {}));
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.exec();
}

void FloatMsgShow(int16_t, const std::string&, int16_t, int16_t) {}

} // namespace tme
