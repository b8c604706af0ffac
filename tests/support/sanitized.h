// DD_SANITIZED: 1 in a build with the address or the thread sanitizer, which reserves far more address space
// than the program uses and runs it many times slower; else 0.
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define DD_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define DD_SANITIZED 1
#endif
#endif
#ifndef DD_SANITIZED
#define DD_SANITIZED 0
#endif
