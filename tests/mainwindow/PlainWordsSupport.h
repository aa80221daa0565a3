#pragma once
// Finding the words a user reads that were written into the code: the
// language table is given accents (every a, e, i, o, u and y of every text
// becomes á, é, í, ó, ú, ý, upper case alike), then what a window shows is
// read. A word of three or more plain letters with a plain vowel in it did not
// come from the language file.
#include <cctype>
#include <string>

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRegularExpression>
#include <QStringList>
#include <QTabBar>
#include <QTextDocument>
#include <QWidget>

#include "core/c_Lang.h"
#include "core/c_ToolTip.h"
#include "platform/Ansi.h"

namespace tmtest {

// The letter with its accent in the 8-bit texts, or the letter itself.
inline char AccentedLetter(char c) {
    switch (c) {
    case 'a': return '\xE1';
    case 'e': return '\xE9';
    case 'i': return '\xED';
    case 'o': return '\xF3';
    case 'u': return '\xFA';
    case 'y': return '\xFD';
    case 'A': return '\xC1';
    case 'E': return '\xC9';
    case 'I': return '\xCD';
    case 'O': return '\xD3';
    case 'U': return '\xDA';
    case 'Y': return '\xDD';
    default: return c;
    }
}

// One text with its accents; the markers LangText resolves (%1, @1(...),
// @NNNN) keep their digits.
inline std::string AccentedText(const std::string& t) {
    std::string out = t;
    for (size_t k = 0; k < out.size(); ++k) {
        if (out[k] == '@') {
            size_t n = 0;
            while (n < 4 && k + 1 + n < out.size() && std::isxdigit(static_cast<unsigned char>(out[k + 1 + n]))) ++n;
            if (n == 4) {
                k += 4;
                continue;
            }
        }
        out[k] = AccentedLetter(out[k]);
    }
    return out;
}

// Gives every loaded text its accents, except the language's own settings
// (its code, units and separators, 0FF0..0FFF), which the program reads as
// values.
inline void LanguageAccentsOn() {
    for (int i = 1; i <= tme::LangCount; ++i) {
        tme::CodeName& r = tme::LangTable[static_cast<size_t>(i)];
        if (r.Code >= 0x0FF0 && r.Code <= 0x0FFF) continue;
        r.Name = AccentedText(r.Name);
    }
}

// The plain words of a text (see above), joined by blanks; "" when none.
// Web addresses, paths and the names given are no words.
inline QString PlainWords(const QString& text, const QStringList& names = {}) {
    static const QRegularExpression run(QStringLiteral("[A-Za-z]{3,}"));
    static const QRegularExpression vowel(QStringLiteral("[AEIOUYaeiouy]"));
    static const QRegularExpression addresses(QStringLiteral(R"((\S*(www\.|://)\S*)|((^|\s)[~.]?/\S*))"));
    QString rest = QString(text).replace(addresses, QStringLiteral(" "));
    for (const QString& n : names) rest.replace(n, QStringLiteral(" "));
    QStringList words;
    for (auto it = run.globalMatch(rest); it.hasNext();) {
        const QString w = it.next().captured(0);
        if (w.contains(vowel)) words << w;
    }
    return words.join(u' ');
}

// What a widget shows in words: its caption, title, entries and tooltip
// (the program's own tip window: the texts of every control it serves).
inline QStringList WidgetTexts(const QWidget* w) {
    QStringList t;
    if (auto* tips = dynamic_cast<const tme::TipWindow*>(w))
        for (const tme::TipWindow::Tool& tool : const_cast<tme::TipWindow*>(tips)->Tools())
            t << tme::AnsiToQString(tool.Text);
    if (w->isWindow()) t << w->windowTitle();
    if (auto* l = qobject_cast<const QLabel*>(w)) {
        if (l->textFormat() == Qt::RichText || Qt::mightBeRichText(l->text())) {
            QTextDocument doc;
            doc.setHtml(l->text());
            t << doc.toPlainText();
        } else {
            t << l->text();
        }
    }
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) t << b->text();
    if (auto* g = qobject_cast<const QGroupBox*>(w)) t << g->title();
    if (auto* c = qobject_cast<const QComboBox*>(w))
        for (int i = 0; i < c->count(); ++i) t << c->itemText(i);
    if (auto* e = qobject_cast<const QLineEdit*>(w)) t << e->placeholderText();
    if (auto* tabs = qobject_cast<const QTabBar*>(w))
        for (int i = 0; i < tabs->count(); ++i) t << tabs->tabText(i) << tabs->tabToolTip(i);
    if (auto* list = qobject_cast<const QListWidget*>(w))
        for (int i = 0; i < list->count(); ++i) t << list->item(i)->text() << list->item(i)->toolTip();
    if (auto* m = qobject_cast<const QMenu*>(w)) {
        // The items a user can see (an item hidden until the pattern asks for
        // it takes its caption then).
        t << m->title();
        for (const QAction* a : m->actions())
            if (a->isVisible()) t << a->text() << a->toolTip();
    }
    t << w->toolTip();
    return t;
}

// "name: words" for every widget of the window (the window included) whose
// texts hold plain words; widgets named in skip hold data (file names, thread
// names, font names) and are passed over, and the names given are no words.
inline QStringList PlainWordsOf(QWidget* window, const QStringList& skip = {}, const QStringList& names = {}) {
    QStringList found;
    QList<QWidget*> all = window->findChildren<QWidget*>();
    all.prepend(window);
    for (QWidget* w : all) {
        if (skip.contains(w->objectName())) continue;
        // The toolkit's own menu of a window in the area (Restore, Move ...).
        if (qobject_cast<QMenu*>(w) && qobject_cast<QMdiSubWindow*>(w->parentWidget())) continue;
        QStringList words;
        for (const QString& text : WidgetTexts(w))
            if (const QString p = PlainWords(text, names); !p.isEmpty()) words << p;
        if (!words.isEmpty())
            found << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName()) +
                         QStringLiteral(": ") + words.join(QStringLiteral(" / "));
    }
    return found;
}

} // namespace tmtest
