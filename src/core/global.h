#ifndef GLOBAL_H
#define GLOBAL_H

// Included first by every engine source: the string type, the assertion and
// checkpoint macros and a few small helpers.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/CStdStr.h"

#if defined(__GNUC__)
#define PRINTF(a,b) __attribute__((format(printf,a,b)))
#define NORETURN __attribute__((noreturn))
#else
#define PRINTF(a,b)
#define NORETURN
#endif

#define ARRAYLEN(a) (sizeof(a) / sizeof((a)[0]))
#define SAFE_DELETE(p) do { delete (p); (p) = nullptr; } while(0)
#define SAFE_DELETE_ARRAY(p) do { delete[] (p); (p) = nullptr; } while(0)

// Records a checkpoint for the calling thread (a ring of the last few, shown
// in crash reports).
void SetCheckpoint( const char *file, int line, const char *message );
// Ends the program through the crash handler (or breaks into a debugger).
NORETURN void CrashWithMessage( const char *message );
// Formatted assertion text; used by ASSERT_M with a runtime message.
NORETURN void CrashWithMessageAt( const char *file, int line, const char *message );

#define CHECKPOINT (SetCheckpoint(__FILE__, __LINE__, nullptr))
#define CHECKPOINT_M(m) (SetCheckpoint(__FILE__, __LINE__, (m)))

#define FAIL_M(m) CrashWithMessageAt( __FILE__, __LINE__, CStdString(m).c_str() )
#define ASSERT_M(cond, m) do { if( !(cond) ) FAIL_M( m ); } while(0)
#define ASSERT(cond) do { if( !(cond) ) CrashWithMessageAt( __FILE__, __LINE__, "Assertion '" #cond "' failed" ); } while(0)
#ifdef NDEBUG
#define DEBUG_ASSERT(cond) do { } while(0)
#else
#define DEBUG_ASSERT(cond) ASSERT(cond)
#endif

#endif
