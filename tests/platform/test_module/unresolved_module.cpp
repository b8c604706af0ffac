// A module that needs a function nobody defines: the loader refuses it with its own message.
extern "C" int dd_test_function_that_nobody_defines();

extern "C" __attribute__((visibility("default"))) int DllGetClassObject() {
    return dd_test_function_that_nobody_defines();
}
