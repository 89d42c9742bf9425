#ifndef SANITIZERS_H
#define SANITIZERS_H

// Which sanitizers the file is compiled under. GCC says so by macros; clang
// before 15 only through __has_feature, so a check of the macros alone
// misses a clang build.

#if defined( __SANITIZE_ADDRESS__ )
#define TREVALION_ASAN 1
#elif defined( __has_feature )
#if __has_feature( address_sanitizer )
#define TREVALION_ASAN 1
#endif
#endif

#if defined( __SANITIZE_THREAD__ )
#define TREVALION_TSAN 1
#elif defined( __has_feature )
#if __has_feature( thread_sanitizer )
#define TREVALION_TSAN 1
#endif
#endif

#endif
