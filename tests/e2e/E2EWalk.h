#ifndef E2E_WALK_H
#define E2E_WALK_H

// A walk through the engine's screens, one step a line:
//   screen NAME   the engine enters NAME next (its SetNewScreen log line)
//   wait N        N frames pass
//   key NAME      a key (a name of the input script) is pressed and released
//   press NAME    a key goes down and stays (a modifier, a held column)
//   release NAME  it comes up again
//   shot NAME     shift+Print; the picture is compared with NAME.png
//   exit CODE     the engine ends with that code
//   probe KEY SHOT  a check of the goldens: KEY added before SHOT must make
//                   that shot differ (a walk may have several); the KEY
//                   "wait N" takes the shot N frames later instead
//   key! NAME       a key the probe "probe skip SHOT" leaves out, which must
//                   make SHOT differ
//   args TEXT       more command-line arguments of the engine
//   log TEXT        the engine's log holds TEXT (anywhere, in any order)
//   files DIR       the walk folder's DIR is copied into the engine's home
//                   before the run (profiles, preferences)
//   script FILE     the walk folder's FILE ("@SECONDS KEY down|up" lines,
//                   keys sent by music time) joins the input script; the
//                   probe "probe drop N SHOT" leaves its Nth press out
//   file PATH TEXT  after the run, the home's file PATH holds TEXT
//   at SECONDS KEY down|up  a key at that music time ("@SECONDS" of the
//                   input script: during gameplay, whatever the frame)
//   restart [ARGS]  the engine (which has ended) starts again in the same
//                   home, with ARGS added to the walk's args; frames count
//                   from 0 again and shots go on numbering
//   await TEXT      the walk holds here until the engine's log holds TEXT
//                   after the text of the last await on that log
//   await peer TEXT the same on the log of the engine walked alongside
//   song DIR GROUP  the source tree's song folder DIR is copied into the
//                   home's "Added/GROUP" and read as an additional song
//                   folder (one a walk); the bundled DIR must stay as it was
//   notes LINE      after the run, songtool's listing of that copy as the
//                   engine saved it is the listing of DIR but for the
//                   charts given by "notes chart ..." lines, each of which
//                   holds exactly the "notes" lines after it
// "#" starts a comment line. Keys take 4 frames, shots 4, presses and
// releases 2.

#include "TestSupport.h"
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace E2EWalk
{
struct Step
{
	std::string sKind, sArg;
	bool bSkippedByProbe = false;
};
// A key added before a shot, or (bSkips) the "key!" keys left out.
struct Probe
{
	std::string sKey, sShot;
	bool bSkips = false;
};
struct Walk
{
	std::vector<Step> aSteps;
	std::vector<std::string> asScreens, asShots;
	std::vector<Probe> aProbes;
	std::string sArgs;
	std::vector<std::string> asLogTexts;
	std::vector<std::string> asFileDirs, asScriptFiles;
	// (PATH, TEXT) of the "file" steps.
	std::vector<std::pair<std::string, std::string>> aFileTexts;
	// The "script" files' text, read by the caller.
	std::string sTimedScript;
	// "@SECONDS KEY down|up" lines of the "at" steps.
	std::vector<std::string> asTimedKeys;
	// One entry per run of the engine: its extra args and exit code.
	std::vector<std::string> asRunArgs{ "" };
	std::vector<int> aiExitCodes{ 0 };
	// The shots taken before each run starts.
	std::vector<size_t> aiShotsBeforeRun{ 0 };
	// Host paths of the logs the "await" steps read, set by the runner.
	std::string sLogPath, sPeerLogPath;
	// The "song" step's folder (from the source tree) and group.
	std::string sSongDir, sSongGroup;
	// The "notes" lines, in order.
	std::vector<std::string> asNotes;
};

inline std::string ReadHostFile( const std::string &sPath )
{
	std::ifstream f( sPath );
	std::stringstream s;
	s << f.rdbuf();
	return s.str();
}

// "" on success, else the bad line.
inline std::string Parse( const std::string &sText, Walk &out )
{
	out = Walk();
	std::istringstream in( sText );
	std::string sLine;
	while( std::getline( in, sLine ) )
	{
		if( sLine.empty() || sLine[0] == '#' )
			continue;
		const size_t iSpace = sLine.find( ' ' );
		Step step = { sLine.substr( 0, iSpace ), iSpace == std::string::npos ? "" : sLine.substr( iSpace + 1 ) };
		if( step.sKind == "restart" )
		{
			out.asRunArgs.push_back( step.sArg.empty() ? "" : " " + step.sArg );
			out.aiExitCodes.push_back( 0 );
			out.aiShotsBeforeRun.push_back( out.asShots.size() );
			out.aSteps.push_back( step );
			continue;
		}
		if( step.sArg.empty() )
			return "no argument: " + sLine;
		if( step.sKind == "key!" )
		{
			step.sKind = "key";
			step.bSkippedByProbe = true;
		}
		if( step.sKind == "screen" )
			out.asScreens.push_back( step.sArg );
		else if( step.sKind == "shot" )
			out.asShots.push_back( step.sArg );
		else if( step.sKind == "exit" )
			out.aiExitCodes.back() = atoi( step.sArg.c_str() );
		else if( step.sKind == "log" )
		{
			out.asLogTexts.push_back( step.sArg );
			continue;
		}
		else if( step.sKind == "files" || step.sKind == "script" )
		{
			( step.sKind == "files" ? out.asFileDirs : out.asScriptFiles ).push_back( step.sArg );
			continue;
		}
		else if( step.sKind == "at" )
		{
			out.asTimedKeys.push_back( "@" + step.sArg );
			continue;
		}
		else if( step.sKind == "file" )
		{
			const size_t iText = step.sArg.find( ' ' );
			if( iText == std::string::npos )
				return "file needs a path and a text: " + sLine;
			out.aFileTexts.emplace_back( step.sArg.substr( 0, iText ), step.sArg.substr( iText + 1 ) );
			continue;
		}
		else if( step.sKind == "song" )
		{
			const size_t iGroup = step.sArg.rfind( ' ' );
			if( iGroup == std::string::npos || !out.sSongDir.empty() )
				return "song needs a folder and a group, once: " + sLine;
			out.sSongDir = step.sArg.substr( 0, iGroup );
			out.sSongGroup = step.sArg.substr( iGroup + 1 );
			continue;
		}
		else if( step.sKind == "notes" )
		{
			if( out.asNotes.empty() && step.sArg.compare( 0, 6, "chart " ) != 0 )
				return "the first notes line names a chart: " + sLine;
			out.asNotes.push_back( step.sArg );
			continue;
		}
		else if( step.sKind == "args" )
		{
			out.sArgs += " " + step.sArg;
			continue;
		}
		else if( step.sKind == "probe" )
		{
			// The key name may hold blanks ("left shift"); the shot is the last word.
			const size_t iLast = step.sArg.rfind( ' ' );
			if( iLast == std::string::npos )
				return "probe needs a key and a shot: " + sLine;
			Probe probe{ step.sArg.substr( 0, iLast ), step.sArg.substr( iLast + 1 ) };
			if( probe.sKey == "skip" )
			{
				probe.sKey.clear();
				probe.bSkips = true;
			}
			out.aProbes.push_back( probe );
			continue;
		}
		else if( step.sKind != "wait" && step.sKind != "key" && step.sKind != "await" && step.sKind != "press" &&
			step.sKind != "release" )
			return "unknown step: " + sLine;
		out.aSteps.push_back( step );
	}
	return "";
}

// The timed script without its iDrop-th press (from 1; 0 keeps all): the
// press and the next release of the same key go.
inline std::string TimedScriptWithout( const std::string &sScript, int iDrop )
{
	std::istringstream in( sScript );
	std::ostringstream s;
	std::string sLine, sDroppedKey;
	int iPress = 0;
	while( std::getline( in, sLine ) )
	{
		const size_t iKey = sLine.find( ' ' ), iDir = sLine.rfind( ' ' );
		if( sLine.empty() || sLine[0] != '@' || iKey == iDir )
			continue;
		const std::string sKey = sLine.substr( iKey + 1, iDir - iKey - 1 ), sDir = sLine.substr( iDir + 1 );
		if( sDir == "down" && ++iPress == iDrop )
		{
			sDroppedKey = sKey;
			continue;
		}
		if( sDir == "up" && !sDroppedKey.empty() && sKey == sDroppedKey )
		{
			sDroppedKey.clear();
			continue;
		}
		s << sLine << "\n";
	}
	return s.str();
}

// The engine's --InputScript text ("FRAME KEY down|up" lines, then the
// timed script and the "at" keys, in every run); sExtraKey is pressed just
// before the shot sBeforeShot (the extra key "drop N" leaves the timed
// script's Nth press out instead); with bSkipMarked the "key!" keys are
// left out (their frames still pass). iRun picks the run of a walk that
// restarts the engine. A probe's run ends after its shot, but for leaving
// the "key!" keys out of a walk that checks notes: that run goes on, so
// that the notes it saves can be checked too.
inline std::string InputScript( const Walk &walk, const std::string &sExtraKey = "", const std::string &sBeforeShot = "", bool bSkipMarked = false, size_t iRun = 0 )
{
	std::ostringstream s;
	const bool bDrop = sExtraKey.rfind( "drop ", 0 ) == 0;
	s << TimedScriptWithout( walk.sTimedScript, bDrop ? atoi( sExtraKey.c_str() + 5 ) : 0 );
	int f = 0;
	size_t iThisRun = 0;
	auto key = [&]( const std::string &sKey ) {
		s << f << " " << sKey << " down\n" << f + 2 << " " << sKey << " up\n";
		f += 4;
	};
	for( const Step &step: walk.aSteps )
	{
		if( step.sKind == "restart" )
			++iThisRun;
		if( iThisRun != iRun )
			continue;
		if( step.sKind == "wait" )
			f += atoi( step.sArg.c_str() );
		else if( step.sKind == "await" )
		{
			const bool bPeer = step.sArg.rfind( "peer ", 0 ) == 0;
			s << f << " await " << ( bPeer ? walk.sPeerLogPath : walk.sLogPath ) << " " << step.sArg.substr( bPeer ? 5 : 0 ) << "\n";
		}
		else if( step.sKind == "key" && bSkipMarked && step.bSkippedByProbe )
			f += 4;
		else if( step.sKind == "key" )
			key( step.sArg );
		else if( step.sKind == "press" || step.sKind == "release" )
		{
			s << f << " " << step.sArg << ( step.sKind == "press" ? " down\n" : " up\n" );
			f += 2;
		}
		else if( step.sKind == "shot" )
		{
			const bool bBefore = !sExtraKey.empty() && !bDrop && step.sArg == sBeforeShot;
			if( bBefore && sExtraKey.rfind( "wait ", 0 ) == 0 )
				f += atoi( sExtraKey.c_str() + 5 );
			else if( bBefore )
			{
				key( sExtraKey );
				f += 30; // the moved cursor's tweens end
			}
			s << f << " left shift down\n" << f << " prtsc down\n" << f + 1 << " prtsc up\n" << f + 2 << " left shift up\n";
			f += 4;
			// A probe's run has what it needs after its shot: Alt+F4 ends
			// it there, since the rest of the walk may no longer fit.
			const bool bProbe = !sExtraKey.empty() || ( bSkipMarked && walk.asNotes.empty() );
			if( bProbe && step.sArg == sBeforeShot )
			{
				s << f + 4 << " left alt down\n" << f + 4 << " F4 down\n";
				break;
			}
		}
	}
	for( const std::string &sTimed: walk.asTimedKeys )
		s << sTimed << "\n";
	return s.str();
}

// The engine's command line: on OpenGL in the X server sDisplay, its home
// sHome, a frame of 1/60 s, keys from sScript; sArgs last, so that a walk
// may choose another sound driver.
inline std::string EngineCommand( const std::string &sTrevalion, const std::string &sDisplay, const std::string &sHome,
	const std::string &sScript, const std::string &sArgs )
{
	// A probe's engine may be left on a screen its keys never leave: it is
	// stopped after its time. The engine takes an option's first value, so
	// the silent driver goes in only when the walk names none of its own.
	const std::string sSoundArg = sArgs.find( "--SoundDrivers=" ) == std::string::npos ? " --SoundDrivers=null" : "";
	return "DISPLAY=" + sDisplay + " TREVALION_HOME=" + ShellQuote( sHome ) + " LIBGL_ALWAYS_SOFTWARE=1 timeout 300 " + ShellQuote( sTrevalion ) +
		" --VideoRenderers=opengl --AllowUnacceleratedRenderer=1" + sSoundArg + " --ForceLogFlush=1"
		" --ConstantUpdateDeltaSeconds=0.016667 --InputScript=" + ShellQuote( sScript ) + sArgs + " 2>&1";
}

// The screens the log says were set, in order.
inline std::vector<std::string> ScreensInLog( const std::string &sLog )
{
	std::vector<std::string> v;
	const std::string sMark = "SetNewScreen( ";
	for( size_t i = sLog.find( sMark ); i != std::string::npos; i = sLog.find( sMark, i + 1 ) )
	{
		const size_t iStart = i + sMark.size(), iEnd = sLog.find( " )", iStart );
		if( iEnd != std::string::npos )
			v.push_back( sLog.substr( iStart, iEnd - iStart ) );
	}
	return v;
}
}

#endif
