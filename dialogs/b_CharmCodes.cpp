#include "dialogs/b_CharmCodes.h"

#include <cctype>

#include "core/b_Text.h"
#include "pattern/b_PatternDefinition.h"

namespace tme {

namespace {

const char* const kThreadLettersCc = "PKPNPDPI";
const char* const kInfoLettersCc = "TITAUTCPYCOMWEBWRDCOVNOTSIZRESLW1LW2LW3LW4LW5LW6LW7LW8LW9LWA";

std::string UpperCc(std::string s) {
    for (char& c : s) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7)) c = static_cast<char>(u - 32);
    }
    return s;
}

std::string LowerCc(std::string s) {
    for (char& c : s) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7)) c = static_cast<char>(u + 32);
    }
    return s;
}

} // namespace

std::string CharmThreadLetters(int k) {
    if (k < 0 || k > 3) return {};
    return std::string(kThreadLettersCc + 2 * k, 2);
}

std::string CharmInfoLetters(int k) {
    if (k < 0 || k > 19) return {};
    return std::string(kInfoLettersCc + 3 * k, 3);
}

int16_t CharmInfoLabelId(int k) {
    static const int16_t ids[10] = {0x4801, 0x4802, 0x4803, 0x4804, 0x4805, 0x4806, 0x4809, 0x4807, 0x5040, 0x5043};
    if (k < 0 || k > 19) return 0;
    return ids[k % 10];
}

std::string CharmThreadCodes(int choice, int pen, int thread) {
    static const std::vector<std::vector<int>> choices = {{0}, {1}, {2}, {3}, {0, 1}, {0, 1, 2}, {0, 1, 2, 3}};
    if (choice < 0 || choice > 6) return {};
    const std::string suffix = std::to_string(pen) + "." + std::to_string(thread);
    std::string out;
    for (int code : choices[static_cast<size_t>(choice)]) {
        if (!out.empty()) out += code == 3 ? " - " : " ";
        out += "@" + CharmThreadLetters(code) + suffix;
    }
    return out;
}

std::string CharmThreadPreview(int choice, const PalEnt& pen, int thread) {
    if (thread < 1 || thread > 4) return {};
    const auto t = static_cast<size_t>(thread);
    const std::string& code = pen.MakerCode[t];
    const std::string& number = pen.FlossNo[t];
    const std::string& name = pen.FlossName[t];
    const std::string& maker = pen.MakerName[t];
    switch (choice) {
    case 0: return code;
    case 1: return number;
    case 2: return name;
    case 3: return maker;
    case 4: return code + " " + number;
    case 5: return code + " " + number + " " + name;
    case 6: return code + " " + number + " " + name + " - " + maker;
    default: return {};
    }
}

std::vector<CharmThreadEntry> CharmThreadEntries(const std::vector<PalEnt>& pens, int penCount) {
    std::vector<CharmThreadEntry> out;
    for (int p = 1; p <= penCount && p < static_cast<int>(pens.size()); ++p)
        for (int t = 1; t <= 4; ++t) {
            const PalEnt& e = pens[static_cast<size_t>(p)];
            if (e.MakerCode[static_cast<size_t>(t)].empty()) continue;
            std::string text = " " + std::to_string(p);
            if (t > 1) text += "." + std::to_string(t);
            text += " - " + e.MakerCode[static_cast<size_t>(t)] + " " + e.FlossNo[static_cast<size_t>(t)];
            out.push_back({text, p * 8 + t});
        }
    return out;
}

std::string CharmCodePreviewShort(const std::string& text) {
    std::string s = TrimBlanks(StrReplace("\r\n", " ", text));
    if (s.size() > 30) s = s.substr(0, 30) + "...";
    return s;
}

std::string CharmMarkupWord(int button) {
    switch (button) {
    case 2: return "/b";
    case 3: return "/i";
    case 4: return "/u";
    default: return {};
    }
}

CharmCodeEdit CharmCodeApply(int button, const std::string& code, const std::string& text, int32_t selStart,
                             int32_t selLength) {
    CharmCodeEdit r{text, selStart, selLength, false};
    const auto len = static_cast<int32_t>(text.size());
    int32_t p = std::clamp<int32_t>(selStart, 0, len);
    const int32_t n = std::clamp<int32_t>(selLength, 0, len - p);
    const std::string selected = text.substr(static_cast<size_t>(p), static_cast<size_t>(n));
    const std::string s = TrimBlanks(selected);
    const bool caseButton = button >= 5 && button <= 7;
    std::string t = code;
    if (button >= 2 && button <= 4) t = CharmMarkupWord(button);
    else if (button == 5) t = UpperCc(s);
    else if (button == 6) t = LowerCc(s);
    else if (button == 7) t = TextProperCase(s);
    const auto spacing = [&](std::string& ins) {
        if (p > 0) {
            const char before = text[static_cast<size_t>(p - 1)];
            if (before != ' ' && before != '\n') ins = " " + ins;
        }
        if (p + n < len) {
            const char after = text[static_cast<size_t>(p + n)];
            if (after != ' ' && after != '\r') ins += " ";
        }
    };
    if (n > 0) {
        if (button >= 2 && button <= 4) t = t + " " + selected + " " + t;
        spacing(t);
        r.Text = text.substr(0, static_cast<size_t>(p)) + t + text.substr(static_cast<size_t>(p + n));
    } else if (caseButton) {
        return r;
    } else if (p > 0) {
        spacing(t);
        r.Text = text.substr(0, static_cast<size_t>(p)) + t + text.substr(static_cast<size_t>(p));
    } else {
        p = len;
        t = " " + t;
        r.Text = text + t;
    }
    r.SelStart = p;
    r.SelLength = static_cast<int32_t>(t.size());
    r.Changed = true;
    return r;
}

} // namespace tme
