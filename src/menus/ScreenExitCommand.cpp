/*
 * Does all its work in the constructor: it reads path and parameters from the metrics of the
 * screen's own name, checks the path against the operator's list and only then starts the program.
 * A refusal or a failed start is logged as a warning, and the quit is requested in either case.
 */
#include "core/global.h"
#include "menus/ScreenExitCommand.h"
#include "archutils/SpawnProgram.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "engine/QuitFlag.h"
#include "engine/ScreenManager.h"
#include "themes/ThemeManager.h"

REGISTER_SCREEN_CLASS( ScreenExitCommand );

ScreenExitCommand::ScreenExitCommand( const CStdString &sName ): Screen( sName )
{
	const CStdString sParams = THEME->GetMetric( GetName(), "ExecParams" );
	const CStdString sPath = THEME->GetMetric( GetName(), "ExecPath" );
	// The theme names the program, the operator decides whether it may run;
	// no shell ever sees the text.
	CStdString sError;
	if( !SpawnProgram::IsAllowed( sPath, PREFSMAN ? PREFSMAN->m_sAllowedExitCommands.Get() : CStdString() ) )
		LOG->Warn( "%s: \"%s\" is not in AllowedExitCommands; not started", GetName().c_str(), sPath.c_str() );
	else if( !SpawnProgram::Start( sPath, SpawnProgram::SplitArguments( sParams ), &sError ) )
		LOG->Warn( "%s: could not start \"%s\": %s", GetName().c_str(), sPath.c_str(), sError.c_str() );
	RequestQuit();
}
