#ifndef VESKAR_LIVECONTROL_LIVESIMSETTINGS_H
#define VESKAR_LIVECONTROL_LIVESIMSETTINGS_H

#include <string>
#include <vector>

// What conf.ini [livesim] in the working directory asks of the control, with the client's
// simulated camera's defaults. Read again at every start and stop call.
struct LiveSimSettings
{
    // How one of the three bool calls answers.
    enum class Result {
        Succeeds, // "1"
        Fails, // anything else
        Raises, // "exception": the call ends in an Invoke error, as a throwing control's does
    };

    std::vector<long> events { 1, 2, 3 };
    unsigned intervalMs = 600;
    // A picture file; empty for the sample face inside the control.
    std::wstring image;
    Result startVideo = Result::Succeeds;
    Result startDetection = Result::Succeeds;
    Result stopVideo = Result::Succeeds;

    static LiveSimSettings read();
    // Appends `line` and CR LF to the file [livesim] calllog names, when it names one: every
    // call, connection and the control's end, so tests see what reached the control.
    static void appendToCallLog(const std::wstring &line);
};

#endif // VESKAR_LIVECONTROL_LIVESIMSETTINGS_H
