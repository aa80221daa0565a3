#pragma once
// The reader of outside pictures a test uses: the tests' own
// (ThreadmoorPicStandIn beside the test programs, render/PictureStandIn.h:
// the reader's program, with a decoding step that does what a command in the
// picture says) or the program's. Each change starts the chosen one afresh;
// the end of the scope stops the one running and puts the name back.
#include <signal.h>

#include <string>

#include "platform/PictureChild.h"

namespace tmtest {

class ReaderChoice {
public:
    explicit ReaderChoice(bool standIn = true) : kept_(tme::PictureReaderName) { Use(standIn); }
    ~ReaderChoice() {
        Stop();
        tme::PictureReaderName = kept_;
    }
    ReaderChoice(const ReaderChoice&) = delete;
    ReaderChoice& operator=(const ReaderChoice&) = delete;

    void Use(bool standIn) {
        Stop();
        tme::PictureReaderName = standIn ? std::string("ThreadmoorPicStandIn") : kept_;
    }

private:
    static void Stop() {
        if (const int reader = tme::PictureChildReaderId(); reader > 0) ::kill(reader, SIGKILL);
    }
    std::string kept_;
};

} // namespace tmtest
