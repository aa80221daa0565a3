#!/usr/bin/env python3
"""Finds English written into the program's sources where a user reads it.

Every text a user reads comes from the language file (a text id looked up
with LangText). This scan reads the C++ sources and reports each string
literal holding a word that reaches the user directly:

  - an argument of a function that shows it: the notices of the status line
    and of the pattern window, the message and question dialogs, the floating
    message, message boxes, input dialogs, tooltips and status tips;
  - a caption (setText, setWindowTitle, setTitle, a new label or button, a
    list entry) outside a form's constructor: a constructor's captions are the
    design captions of its controls, which the language texts of their tags
    replace (the forms themselves are checked running, by the tests that read
    every form with its texts given accents);
  - assigned to a variable that holds what went wrong for a user to read
    (...Failure, ...Error, ...Problem, ...Refusal, ...Reason, ...Why,
    ...Message), or returned by a function that says what is wrong with what
    a user gave or fetched (...Check, ...Refusal, ...Problem ...).

The platform layer lies below the language texts: what it says (a printer's
papers, a file's cause) is named by the system or framed by a language text
above it, so it is not read.

Usage: user_text_scan.py ROOT [FOLDER ...]   (folders under ROOT; default the
program's source folders). Prints "path:line: sink: text" for each finding
and exits 1 when there are any, 0 when none. "--self-test" checks the scan on
small samples.
"""
import os
import re
import sys

FOLDERS = ["core", "pattern", "render", "editor", "mainwindow", "dialogs", "output", "formats",
           "embroidery", "quilting", "wheelcontrol"]

# Calls whose text argument the user reads as it is.
NOTICE_SINKS = {
    "MainStatusNotice", "TellMe", "AskMe", "EditorNotice", "WiringNotice", "PageNotice", "AvNothing", "PexFail",
    "FloatMsgShow", "MessageSet", "showMessage", "setToolTip", "setStatusTip", "setWhatsThis", "showText",
    "QMessageBox::warning", "QMessageBox::information", "QMessageBox::critical", "QMessageBox::question",
    "QMessageBox::about", "QInputDialog::getText", "QInputDialog::getItem", "QInputDialog::getInt",
    "QInputDialog::getDouble", "DialogText", "InputText", "MenuCaption", "SetCaption", "SetToolText",
    "WindowToolTip", "QpTip", "AvTip", "PsTip", "QltTargetTip", "EmbCountNotice",
    "FcShowText", "SetDocumentTitle", "ClassSetTitle",
}
# Calls that set a control's caption: design captions inside a constructor.
CAPTION_SINKS = {
    "setText", "setWindowTitle", "setTitle", "setPlaceholderText", "addItem", "addItems", "insertItem",
    "setItemText", "setTabText", "addTab", "setHeaderLabel", "setHeaderLabels", "QLabel", "QPushButton",
    "QCheckBox", "QRadioButton", "QGroupBox", "QAction", "addAction", "addMenu", "MakeLabel",
}
# Wrappers looked through to the call that takes the text.
WRAPPERS = {"QStringLiteral", "QString", "QString::fromLatin1", "QString::fromUtf8", "QLatin1String", "std::string",
            "tr", "AnsiToQString", "QStringToAnsi", "QCoreApplication::translate", "Quoted", "arg", "c_str"}
# Functions that build a form's or a panel's controls at their design state.
BUILDER = re.compile(r"(Create|Build|Design)")
# (A local "error" holds a technical cause that goes into such a text.)
VARIABLE_SINK = re.compile(r"(Failure|Error|Problem|Refusal|Reason|Why|Message)$|^(failure|reason|why|message)$")
# Functions whose answer says what is wrong with what a user gave or fetched.
ANSWER_SINK = re.compile(r"(Check|Refusal|Problem|Reason|Why|FailureText)$")

# A word: three letters or more with a vowel, or a capitalised word of two.
WORD = re.compile(r"[A-Za-z]*[AEIOUYaeiouy][A-Za-z]*")

# Texts that are no words a user reads, or names: (path, text) pairs, the
# text matched from its start. Keep this list short and say why.
ALLOWED = [
    # the font samples of the text panel and of the font creation tool:
    # letters shown in the chosen font
    ("mainwindow/b_TickRequests.cpp", "AaBbCc"),
    ("dialogs/UI_NewFont.cpp", "AaBb123"),
    # the kind of file a bonus item is (a file format's name, as "PDF")
    ("mainwindow/UI_DwnLoad.cpp", " EXE "),
    # why the charm designer's last build made nothing, kept for its caller
    # and never shown
    ("dialogs/UI_MyCharm.cpp", "no selection"),
]


# The name of a menu array or control ("m_FileOp"): no word.
NAME = re.compile(r"^[A-Za-z]+_[A-Za-z0-9_]*$")


def words_in(text):
    if NAME.match(text):
        return []
    text = re.sub(r"\\[nrt]", " ", text)
    return [w for w in WORD.findall(text) if len(w) >= 3 or (len(w) == 2 and w[0].isupper())]


TOKEN = re.compile(r"""
    (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<pre>^[ \t]*\#(?:[^\n]*\\\n)*[^\n]*)
  | (?:u8|u|U|L)?R"(?P<delim>[^(\s]*)\((?P<raw>.*?)\)(?P=delim)"
  | (?:u8|u|U|L)?"(?P<str>(?:\\.|[^"\\\n])*)"
  | (?P<chr>'(?:\\.|[^'\\\n])*')
  | (?P<id>[A-Za-z_]\w*(?:\s*::\s*~?[A-Za-z_]\w*)*)
  | (?P<num>[0-9][\w.']*)
  | (?P<p>->|\+=|==|!=|<=|>=|\S)
""", re.S | re.M | re.X)


def tokens(src):
    """(kind, text, position): kind 'id' (qualified identifier), 'str', 'p' (punctuation)."""
    for m in TOKEN.finditer(src):
        kind = m.lastgroup
        if kind == "raw" or kind == "delim":
            yield ("str", m.group("raw"), m.start())
        elif kind == "str":
            yield ("str", m.group("str"), m.start())
        elif kind == "id":
            yield ("id", re.sub(r"\s+", "", m.group("id")), m.start())
        elif kind == "p":
            yield ("p", m.group("p"), m.start())


def scan_text(path, src):
    """The findings of one source text: (line, sink, literal)."""
    found = []
    braces = []           # per open brace: ('ns'|'fn'|'blk', function name, the parentheses outside it)
    parens = []           # per open parenthesis: the call's name or None
    statement = []        # the tokens since the statement began
    pending_func = None   # the function a ')' at scope level may open
    assign_target = None  # the variable the statement assigns to
    returning = False
    last_id = None
    literal_run = []      # adjacent literals, joined (C++ joins them)

    def function():
        for kind, name, _ in reversed(braces):
            if kind == "fn":
                return name
        return None

    def at_scope():
        return all(b[0] == "ns" for b in braces)

    def call():
        for name in reversed(parens):
            if name is None:
                return None
            last = name.split("::")[-1]
            if name in WRAPPERS or last in WRAPPERS:
                continue
            return name
        return None

    def flush():
        nonlocal literal_run
        if not literal_run:
            return
        text = "".join(t for t, _ in literal_run)
        pos = literal_run[0][1]
        literal_run = []
        if not words_in(text):
            return
        if any(path.endswith(p) and text.startswith(t) for p, t in ALLOWED):
            return
        line = src.count("\n", 0, pos) + 1
        name = call()
        short = name.split("::")[-1] if name else None
        fn = function() or ""
        parts = fn.split("::")
        in_constructor = (len(parts) >= 2 and parts[-1] == parts[-2]) or BUILDER.search(parts[-1])
        if name and (name in NOTICE_SINKS or short in NOTICE_SINKS):
            found.append((line, name, text))
        elif name and short in CAPTION_SINKS and not in_constructor:
            found.append((line, name, text))
        elif assign_target and VARIABLE_SINK.search(assign_target):
            found.append((line, assign_target, text))
        elif returning and name is None and ANSWER_SINK.search(parts[-1]):
            found.append((line, "return of " + parts[-1], text))

    for kind, tok, pos in tokens(src):
        if kind == "str":
            literal_run.append((tok, pos))
            continue
        flush()
        if kind == "id":
            statement.append(tok)
            last_id = tok
            if tok == "return":
                returning = True
            continue
        if tok == "(":
            parens.append(last_id)
            if at_scope() and len(parens) == 1 and pending_func is None and last_id:
                pending_func = last_id
            last_id = None
            continue
        last_id = None
        if tok == ")":
            if parens:
                parens.pop()
            continue
        if tok in ("=", "+=") and not parens and assign_target is None and statement:
            assign_target = statement[-1]
            continue
        if tok == ";":
            statement, assign_target, returning = [], None, False
            if at_scope():
                pending_func = None
            continue
        if tok == "{":
            saved_parens = parens
            parens = []
            words = set(statement)
            if "namespace" in words or ("extern" in words and not saved_parens):
                braces.append(("ns", None, saved_parens))
            elif at_scope() and ({"class", "struct", "union"} & words) and pending_func is None:
                braces.append(("ns", None, saved_parens))
            elif at_scope() and pending_func:
                braces.append(("fn", pending_func, saved_parens))
            else:
                braces.append(("blk", None, saved_parens))
            statement, assign_target, returning = [], None, False
            pending_func = None
            continue
        if tok == "}":
            if braces:
                parens = braces.pop()[2]
            if at_scope():
                statement, assign_target, pending_func = [], None, None
            continue
    flush()
    return found


def scan(root, folders):
    findings = []
    for folder in folders:
        base = os.path.join(root, folder)
        for dirpath, _, files in os.walk(base):
            for name in sorted(files):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, root)
                with open(path, encoding="latin-1") as f:
                    src = f.read()
                for line, sink, text in scan_text(rel, src):
                    findings.append("%s:%d: %s: %s" % (rel, line, sink, text))
    return findings


def self_test():
    sample = r'''
namespace tme {
namespace {
void Tell(const std::string& name) {
    MainStatusNotice("The fill changed nothing.");          // found
    MainStatusNotice(LangText(TextId(0x2C23), name));      // a language text
    TellMe(-100, "Cannot use " + name + ".");               // found
    SetTag(b, "-");                                         // no sink
    qWarning("Pattern window: %s", "internal");             // no sink
    Failure = "The paper cannot be read.";                  // found
    other = "plain words for a file";                       // no sink
    p->setToolTip(QStringLiteral("Zoom in"));              // found
    RaiseError(ErrDeviceIO, "a detail for the log");        // no sink
    auto f = [&] { EditorNotice(std::string("The picture tools: ") + e.what()); };  // found
}
} // namespace
UI_Form::UI_Form() : ModalForm(true) {
    setWindowTitle(QStringLiteral("Design caption"));       // design caption
    auto* c = new QCheckBox(QStringLiteral("Pixels"), this);
}
void UI_Form::Later() {
    Lbl->setText(QStringLiteral("Shown later"));            // found
    Lbl->setText(QStringLiteral("-"));                      // no word
}
} // namespace tme
'''
    got = scan_text("editor/sample.cpp", sample)
    texts = [t for _, _, t in got]
    expected = ["The fill changed nothing.", "Cannot use ", "The paper cannot be read.", "Zoom in",
                "The picture tools: ", "Shown later"]
    if texts != expected:
        print("self-test: found %r, expected %r" % (texts, expected))
        return 1
    lines = [l for l, _, _ in got]
    if lines[0] != 5:
        print("self-test: first finding on line %d, expected 5" % lines[0])
        return 1
    print("self-test: ok")
    return 0


def main(argv):
    if len(argv) >= 2 and argv[1] == "--self-test":
        return self_test()
    if len(argv) < 2:
        print(__doc__)
        return 2
    root = argv[1]
    folders = argv[2:] or FOLDERS
    findings = scan(root, folders)
    for f in findings:
        print(f)
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
