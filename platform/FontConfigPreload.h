#pragma once
#include <thread>

// Loads the system's font configuration on a thread of its own. Parsing it is
// a quarter of the instructions to the first frame, and the toolkit does it at
// its first font; begun before the application, it runs beside the X
// connection's and the plugins' start. Join before the first font: two loads
// at once would both be made, and one thrown away.
class TFontConfigPreload {
public:
    TFontConfigPreload();
    ~TFontConfigPreload();
    TFontConfigPreload(const TFontConfigPreload&) = delete;
    TFontConfigPreload& operator=(const TFontConfigPreload&) = delete;

    void Join();
    // Joins and frees the configuration: for a program that ends before the
    // toolkit, which would otherwise have taken it over, has started.
    void Discard();

private:
    std::thread FThread;
};
