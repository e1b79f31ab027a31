// A shared library that is not an AI module: it lacks getAIInterface and getAIWidget.
extern "C" __attribute__((visibility("default"))) int eventdashNotAModule()
{
    return 42;
}
