#ifndef HEADLESS_RUN_H
#define HEADLESS_RUN_H

// The engine binary run headless (no renderer, no sound) in a user folder of
// its own, which stays between runs.

#include "TestSupport.h"
#include <cstdlib>
#include <string>

// Runs the engine headless in a fresh user folder with a script of key
// events; returns its exit code.
struct HeadlessRun
{
	TestDir home;
	std::string sOutput;

	int Run( const std::string &sScript, const std::string &sArgs = "--VideoRenderers=null" )
	{
		home.WriteFile( "script.txt", sScript );
		setenv( "TREVALION_HOME", home.HostPath().c_str(), 1 );
		int iExit = -1;
		sOutput = RunTool( "trevalion", sArgs + " --SoundDrivers=null --ConstantUpdateDeltaSeconds=0.016667 --InputScript=" +
			ShellQuote( home.HostPath( "script.txt" ) ), &iExit, true );
		return iExit;
	}
	std::string Log() const { return home.ReadFile( "Logs/log.txt" ); }
};

#endif
