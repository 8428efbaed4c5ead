#ifndef VESKAR_FONTCONFIGWARMUP_H
#define VESKAR_FONTCONFIGWARMUP_H

#include <thread>

// Reading the font configuration and its caches is the largest piece of work before the first
// window that needs neither the display nor the application object. This starts it on a thread
// of its own, to run while the application object connects to the display; the toolkit then
// finds it done. The thread is joined by finish() or, at the latest, by the destructor.
class FontConfigWarmUp
{
public:
    FontConfigWarmUp();
    ~FontConfigWarmUp();

    FontConfigWarmUp(const FontConfigWarmUp &) = delete;
    FontConfigWarmUp &operator=(const FontConfigWarmUp &) = delete;

    // Waits until the configuration is read. Call before the first text is laid out.
    void finish();

private:
    std::thread m_thread;
};

#endif // VESKAR_FONTCONFIGWARMUP_H
