#ifndef RAGE_LOG_H
#define RAGE_LOG_H

#include "core/global.h"

// The engine's log: "log.txt" gets every line, prefixed with the time since
// start; "info.txt" gets the info and warning lines. Both are recreated when
// the log opens. Callers must tolerate a null LOG.
class RageLog
{
public:
	// Console only: no files are written.
	RageLog();
	// log.txt and info.txt in the given host folder (created when missing).
	explicit RageLog( const CStdString &sHostFolder );
	~RageLog();
	RageLog( const RageLog & ) = delete;
	RageLog &operator=( const RageLog & ) = delete;

	void Trace( const char *fmt, ... ) PRINTF(2,3);
	void Info( const char *fmt, ... ) PRINTF(2,3);
	void Warn( const char *fmt, ... ) PRINTF(2,3);
	void TraceToConsole( const char *fmt, ... ) PRINTF(2,3);
	void Flush();

	// One line per key, replaced on reuse; shown in crash reports.
	void SetKeyedLine( const CStdString &sKey, const char *fmt, ... ) PRINTF(3,4);

	// Switches set from the preferences.
	void SetShowLogOutput( bool b ) { m_bShowLogOutput = b; }
	void SetLogToDisk( bool b ) { m_bLogToDisk = b; }
	void SetInfoToDisk( bool b ) { m_bInfoToDisk = b; }
	void SetFlush( bool b ) { m_bFlush = b; }
	void SetLogCheckpoints( bool b );

	// Read by the crash handler, possibly from a signal handler: no
	// allocation and no locks. A line being written at that moment may read
	// torn, never out of bounds.
	enum { NUM_RECENT_LINES = 200, MAX_KEYED_LINES = 32, MAX_LINE_LEN = 256 };
	static int GetNumRecentLines();
	static const char *GetRecentLine( int iIndex ); // 0 is the oldest kept
	static int GetNumKeyedLines();
	static const char *GetKeyedLine( int iIndex );

private:
	enum { WRITE_LOUD = 0x1, WRITE_TO_INFO = 0x2 };
	void Write( int iWhere, const CStdString &sLine );
	void WriteToFile( int iFD, CStdString &sBuffer, const CStdString &sText );

	int m_iLogFD = -1, m_iInfoFD = -1;
	CStdString m_sLogBuffer, m_sInfoBuffer;
	bool m_bShowLogOutput = false, m_bLogToDisk = true, m_bInfoToDisk = true, m_bFlush = false;
};

extern RageLog *LOG; // global and accessible from anywhere; may be null
#endif
