/*
 * Takes its branch while it is being constructed: the choices are tested in order, the first true
 * one is stored in m_sChoice, and HandleScreenMessage runs that choice's metric as a game command.
 * A choice "song" is tested by "ConditionSong" and followed through "NextScreenSong".
 */
#include "core/global.h"
#include "menus/ScreenBranch.h"
#include "core/RageException.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "engine/ScreenManager.h"
#include "gamestate/GameCommand.h"
#include "themes/LuaHelpers.h"
#include "themes/ThemeManager.h"

REGISTER_SCREEN_CLASS( ScreenBranch );

CStdString ScreenBranch::MetricName( const CStdString &sChoice )
{
	CStdString s = sChoice;
	if( !s.empty() && (unsigned char) s[0] < 128 && s[0] >= 'a' && s[0] <= 'z' )
		s[0] = (char) ( s[0] - 'a' + 'A' );
	return s;
}

ScreenBranch::ScreenBranch( const CStdString &sName ): Screen( sName )
{
	if( LOG )
		LOG->Trace( "ScreenBranch::ScreenBranch()" );

	std::vector<CStdString> asChoices;
	split( THEME->GetMetric( GetName(), "Choices" ), ",", asChoices, true );
	for( const CStdString &sChoice: asChoices )
	{
		const CStdString sBranch = MetricName( sChoice );
		if( !LuaHelpers::RunExpressionB( THEME->GetMetric( GetName(), "Condition" + sBranch ) ) )
			continue;
		// Must be set before the call below, which builds its metric name from it. The message is
		// handled directly, not queued, so the branch is taken before the constructor returns.
		m_sChoice = sBranch;
		HandleScreenMessage( SM_ToNextScreen );
		return;
	}
	// There is no default branch: a theme whose conditions can all be false ends the program here.
	RageFatalError( "On screen '%s' no conditions are true", GetName().c_str() );
}

void ScreenBranch::HandleScreenMessage( ScreenMessage sm )
{
	if( sm != SM_ToNextScreen )
		return;
	const CStdString sMetric = "NextScreen" + m_sChoice;
	const CStdString sText = THEME->GetMetric( GetName(), sMetric );
	if( LOG )
		LOG->Trace( "Branching to '%s'", sText.c_str() );
	GameCommand gc;
	gc.Load( 0, ParseCommands( sText ) );
	// Without a screen to go to, the player would be left on this one, which only forwards.
	if( gc.m_sScreen.empty() )
		RageFatalError( "Metric %s::%s must set \"screen\"", GetName().c_str(), sMetric.c_str() );
	gc.ApplyToAllPlayers();
}
