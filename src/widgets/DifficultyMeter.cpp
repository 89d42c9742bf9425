/*
 * Turns a chart, a trail or a bare meter and difficulty into the text, colours and commands of up
 * to four pieces switched on by theme metrics. Load reads the metrics, builds the pieces and ends
 * in the none state; until it has run, ShowValues changes nothing. The setters reduce their input
 * to a meter, a difficulty, a command name and a description, and meet in ShowValues. Themes reach
 * the same path through an actor file's Type attribute or the Lua methods.
 */
#include "core/global.h"
#include "widgets/DifficultyMeter.h"
#include "actors/ActorUtil.h"
#include "arch/Dialog/Dialog.h"
#include "charts/Steps.h"
#include "config/XmlFile.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "display/RageTextureID.h"
#include "gamestate/GameState.h"
#include "songs/SongManager.h"
#include "songs/Trail.h"
#include "themes/LuaArgs.h"
#include "themes/LuaBinding.h"
#include "themes/ThemeManager.h"
#include <algorithm>
#include <climits>
#include <set>
#include <string>

namespace
{
const char *const NONE_COMMAND = "SetNone";

// A theme or actor-file error: logged every time, shown once per ID.
void ReportThemeError( const CStdString &sMessage, const CStdString &sID )
{
	static std::set<CStdString> s_asShown;
	LOG->Warn( "%s", sMessage.c_str() );
	if( s_asShown.insert( sID ).second )
		Dialog::OK( sMessage, sID );
}
}

DifficultyMeter::DifficultyMeter() {}
DifficultyMeter::~DifficultyMeter() {}

CStdString DifficultyMeter::GetDifficultyCommandName( Difficulty dc )
{
	return "Set" + DifficultyToString( dc );
}

// The "Course" suffix keeps these names apart from the chart commands, so going from a chart to a
// course counts as a change in ShowValues even if both difficulties share a name.
CStdString DifficultyMeter::GetCourseDifficultyCommandName( CourseDifficulty cd )
{
	return "Set" + CourseDifficultyToString( cd ) + "Course";
}

// Divides by 1.5 and rounds positive meters to the nearest whole number. 15 gives 10.5, cut to 10;
// 16 is first raised to 17 and gives 11.83, cut to 11. By the formula 19 would give 13, the same
// as 18, so it is set to 14 by hand.
int DifficultyMeter::ConvertDescriptionMeter( int iMeter )
{
	if( iMeter == 19 )
		return 14;
	// Wider than int: a meter near INT_MAX must not overflow when raised.
	long long i = iMeter;
	if( i > 15 )
		++i;
	return int( (long long) ( double( i ) / 1.5 + 0.5 ) );
}

void DifficultyMeter::Load( const CStdString &sGroup )
{
	m_sGroup = sGroup;
	NUM_FEET_IN_METER.Load( sGroup, "NumFeetInMeter" );
	MAX_FEET_IN_METER.Load( sGroup, "MaxFeetInMeter" );
	GLOW_IF_METER_GREATER_THAN.Load( sGroup, "GlowIfMeterGreaterThan" );
	SHOW_FEET.Load( sGroup, "ShowFeet" );
	SHOW_DIFFICULTY.Load( sGroup, "ShowDifficulty" );
	SHOW_METER.Load( sGroup, "ShowMeter" );
	SHOW_EDIT_DESCRIPTION.Load( sGroup, "ShowEditDescription" );
	AUTO_COLOR_FEET.Load( sGroup, "AutoColorFeet" );
	ZERO_METER_STRING.Load( sGroup, "ZeroMeterString" );
	// Set before the call to SetToNone below, which would otherwise return early from ShowValues
	// and leave the pieces unset.
	m_bLoaded = true;

	if( SHOW_FEET )
	{
		m_textFeet.SetName( "Feet" );
		// Coloured feet need their own two-frame graphic; without one the
		// stand-in could not hold the feet's characters at all.
		m_bAutoColorFeet = AUTO_COLOR_FEET;
		if( m_bAutoColorFeet && THEME->GetPathG( sGroup + " bar 2x1", true ).empty() )
		{
			if( LOG )
				LOG->Warn( "Metric '%s::AutoColorFeet' is on, but the theme has no \"%s bar 2x1\"; the feet are not coloured.", sGroup.c_str(), sGroup.c_str() );
			m_bAutoColorFeet = false;
		}
		// Each character stands for the frame at its place in the string: "0X" has one lit and one
		// unlit frame, "012345X" six lit ones and the unlit one last. ShowValues may use just
		// these characters.
		const CStdString sChars = m_bAutoColorFeet ? "0X" : "012345X";
		const int iFrames = m_bAutoColorFeet ? 2 : 7;
		m_textFeet.LoadFromTextureAndChars( THEME->GetPathG( sGroup + ssprintf( " bar %dx1", iFrames ) ), sChars );
		ActorUtil::SetXYAndOnCommand( &m_textFeet, sGroup );
		AddChild( &m_textFeet );
	}
	if( SHOW_DIFFICULTY )
	{
		m_pDifficulty.reset( ActorUtil::MakeActor( RageTextureID( THEME->GetPathG( sGroup + " difficulty" ) ) ) );
		m_pDifficulty->SetName( "Difficulty" );
		// Must be read before SetXYAndOnCommand: that call can load the metric commands, after
		// which an On command of the actor's own could not be told from a loaded one.
		const bool bFileHasOn = m_pDifficulty->HasCommand( "On" );
		ActorUtil::SetXYAndOnCommand( m_pDifficulty.get(), sGroup );
		AddChild( m_pDifficulty.get() );
		CheckCommands( *m_pDifficulty, !bFileHasOn );
	}
	if( SHOW_METER )
	{
		m_textMeter.SetName( "Meter" );
		m_textMeter.LoadFromFont( THEME->GetPathF( sGroup + " meter" ) );
		const bool bHasOn = m_textMeter.HasCommand( "On" );
		ActorUtil::SetXYAndOnCommand( &m_textMeter, sGroup );
		AddChild( &m_textMeter );
		CheckCommands( m_textMeter, !bHasOn );
	}
	if( SHOW_EDIT_DESCRIPTION )
	{
		m_textEditDescription.SetName( "EditDescription" );
		m_textEditDescription.LoadFromFont( THEME->GetPathF( sGroup + " EditDescription" ) );
		ActorUtil::SetXYAndOnCommand( &m_textEditDescription, sGroup );
		AddChild( &m_textEditDescription );
	}
	// On a first load no difficulty command has been played yet, so this plays SetNone and gives
	// the pieces a defined start.
	SetToNone();
}

// Each of the thirteen difficulty commands, from the piece's actor file or
// its metrics; a missing one plays nothing. A piece without an On command of
// its own has had every metric command loaded already, to play On: loading
// them again defined each twice.
void DifficultyMeter::CheckCommands( Actor &piece, bool bMetricsLoaded )
{
	std::vector<CStdString> asNames;
	for( int d = 0; d < NUM_DIFFICULTIES; ++d )
		asNames.push_back( GetDifficultyCommandName( (Difficulty) d ) );
	for( int cd = 0; cd < NUM_COURSE_DIFFICULTIES; ++cd )
		asNames.push_back( GetCourseDifficultyCommandName( (CourseDifficulty) cd ) );
	asNames.push_back( NONE_COMMAND );
	if( !bMetricsLoaded )
		ActorUtil::LoadAllCommands( piece, m_sGroup );
	for( const CStdString &sName: asNames )
	{
		if( piece.HasCommand( sName ) )
			continue;
		ReportThemeError( ssprintf( "The difficulty meter '%s' has no command \"%s\" for its piece \"%s\".",
			m_sGroup.c_str(), sName.c_str(), piece.GetName().c_str() ),
			ssprintf( "DIFFICULTY_METER_MISSING_%s_%s", piece.GetName().c_str(), sName.c_str() ) );
	}
}

void DifficultyMeter::LoadFromNode( const CStdString &sDir, const XmlNode *pNode )
{
	ActorFrame::LoadFromNode( sDir, pNode );
	CStdString sType;
	// Without a type Load is not run here, so m_bLoaded stays false and the setters have no effect
	// until a script calls Load.
	if( !pNode->GetAttrValue( "Type", sType ) || sType.empty() )
	{
		ReportThemeError( ssprintf( "The DifficultyMeter in '%s' has no \"Type\" naming its metrics group; it stays empty.", sDir.c_str() ),
			"DIFFICULTY_METER_NO_TYPE" );
		return;
	}
	Load( sType );
}

void DifficultyMeter::SetFromSteps( const Steps *pSteps )
{
	if( pSteps == nullptr )
	{
		SetToNone();
		return;
	}
	const Difficulty dc = pSteps->GetDifficulty();
	// The only setter to pass a description on, so the "DDR X" conversion and the edit text come
	// from charts alone.
	ShowValues( pSteps->GetMeter(), dc, GetDifficultyCommandName( dc ), pSteps->GetDescription() );
}

void DifficultyMeter::SetFromTrail( const Trail *pTrail )
{
	if( pTrail == nullptr )
	{
		SetToNone();
		return;
	}
	const CourseDifficulty cd = pTrail->m_CourseDifficulty;
	ShowValues( pTrail->GetMeter(), cd, GetCourseDifficultyCommandName( cd ), "" );
}

void DifficultyMeter::SetFromMeterAndDifficulty( int iMeter, Difficulty dc )
{
	ShowValues( iMeter, dc, GetDifficultyCommandName( dc ), "" );
}

void DifficultyMeter::SetFromMeterAndCourseDifficulty( int iMeter, CourseDifficulty cd )
{
	ShowValues( iMeter, cd, GetCourseDifficultyCommandName( cd ), "" );
}

void DifficultyMeter::SetToNone()
{
	// Meter 0 shows ZeroMeterString and lights no feet. DIFFICULTY_EDIT keeps the description
	// piece visible but with empty text; the command name, not the difficulty, marks the state as
	// none.
	ShowValues( 0, DIFFICULTY_EDIT, NONE_COMMAND, "" );
}

// A player with no chart or trail set still sees the preferred difficulty, with meter 0 and so
// ZeroMeterString in place of a number.
void DifficultyMeter::SetFromPlayerChoice( PlayerNumber pn )
{
	if( GAMESTATE->IsCourseMode() )
	{
		const Trail *pTrail = GAMESTATE->m_pCurTrail[pn].Get();
		if( pTrail )
			SetFromTrail( pTrail );
		else
			SetFromMeterAndCourseDifficulty( 0, GAMESTATE->m_PreferredCourseDifficulty[pn].Get() );
		return;
	}
	const Steps *pSteps = GAMESTATE->m_pCurSteps[pn].Get();
	if( pSteps )
		SetFromSteps( pSteps );
	else
		SetFromMeterAndDifficulty( 0, GAMESTATE->m_PreferredDifficulty[pn].Get() );
}

// The difficulty is a plain int because chart and course difficulties both arrive here; the
// command name tells them apart.
void DifficultyMeter::ShowValues( int iMeter, int iDifficulty, const CStdString &sDifficultyCommand, const CStdString &sDescription )
{
	if( !m_bLoaded )
		return;
	const int iShownMeter = sDescription.Left( 5 ) == "DDR X" ? ConvertDescriptionMeter( iMeter ) : iMeter;

	if( SHOW_FEET )
	{
		const char cLit = m_bAutoColorFeet ? '0' : char( '0' + std::clamp( iDifficulty, 0, 5 ) );
		// A negative meter (chart files and Lua allow one) lights nothing.
		const int iNumFeet = std::clamp( NUM_FEET_IN_METER.GetValue(), 0, 1000 );
		// With 10 feet in the meter and a maximum of 12, a shown meter of 7 gives 7 lit and 3
		// unlit feet, while 15 gives 12 lit and none unlit. The lower bound matters because a
		// negative count would turn into a huge string length.
		const int iLit = std::clamp( std::min( iShownMeter, MAX_FEET_IN_METER.GetValue() ), 0, 1000 );
		m_textFeet.SetText( std::string( iLit, cLit ) + std::string( std::max( iNumFeet - iLit, 0 ), 'X' ) );
		if( m_bAutoColorFeet )
			m_textFeet.SetDiffuse( SongManager::GetDifficultyColor( (Difficulty) std::clamp( iDifficulty, 0, NUM_DIFFICULTIES - 1 ) ) );
		// Compares the meter as stored, not the converted one: a "DDR X" 16 shows 11 but glows
		// whenever the limit is below 16.
		if( iMeter > GLOW_IF_METER_GREATER_THAN )
			m_textFeet.SetEffectGlowShift( 1, RageColor( 1, 1, 1, 0.2f ), RageColor( 1, 1, 1, 0.8f ) );
		else
			m_textFeet.StopEffect();
	}
	if( SHOW_METER )
	{
		m_textMeter.SetText( iMeter == 0 ? ZERO_METER_STRING.GetValue() : ssprintf( "%i", iShownMeter ) );
		// Plays at each call, even when the text stays the same, unlike the difficulty commands
		// below.
		m_textMeter.PlayCommand( "TextChanged" );
	}
	if( SHOW_EDIT_DESCRIPTION )
	{
		if( iDifficulty == DIFFICULTY_EDIT )
		{
			m_textEditDescription.SetVisible( true );
			m_textEditDescription.SetText( sDescription );
		}
		else
			m_textEditDescription.SetVisible( false );
	}
	if( sDifficultyCommand != m_sCurDifficultyCommand )
	{
		m_sCurDifficultyCommand = sDifficultyCommand;
		if( SHOW_DIFFICULTY && m_pDifficulty )
			m_pDifficulty->PlayCommand( sDifficultyCommand );
		if( SHOW_METER )
			m_textMeter.PlayCommand( sDifficultyCommand );
	}
}

void DifficultyMeter::PushSelf( lua_State *L )
{
	LuaBinding<DifficultyMeter>::PushSelf( L, this );
}

namespace
{
int LuaLoad( DifficultyMeter *p, lua_State *L )
{
	const char *s = LuaArgs::String( L, 1 );
	p->Load( s );
	return 0;
}
int LuaSetFromMeterAndDifficulty( DifficultyMeter *p, lua_State *L )
{
	const int iMeter = LuaArgs::Int( L, 1, INT_MIN, INT_MAX );
	const int iDifficulty = LuaArgs::Int( L, 2, 0, NUM_DIFFICULTIES - 1 );
	p->SetFromMeterAndDifficulty( iMeter, (Difficulty) iDifficulty );
	return 0;
}
int LuaSetFromSteps( DifficultyMeter *p, lua_State *L )
{
	// A missing argument is a valid request for the none state, so it is handled before CheckArg
	// asks for a chart.
	if( !LuaArgs::IsGiven( L, 1 ) )
	{
		p->SetToNone();
		return 0;
	}
	const Steps *pSteps = LuaBinding<Steps>::CheckArg( L, 1 );
	p->SetFromSteps( pSteps );
	return 0;
}
int LuaSetFromTrail( DifficultyMeter *p, lua_State *L )
{
	if( !LuaArgs::IsGiven( L, 1 ) )
	{
		p->SetToNone();
		return 0;
	}
	const Trail *pTrail = LuaBinding<Trail>::CheckArg( L, 1 );
	p->SetFromTrail( pTrail );
	return 0;
}
const LuaMethod<DifficultyMeter> g_DifficultyMeterMethods[] = {
	{ "Load", LuaLoad },
	{ "SetFromMeterAndDifficulty", LuaSetFromMeterAndDifficulty },
	{ "SetFromSteps", LuaSetFromSteps },
	{ "SetFromTrail", LuaSetFromTrail },
	{ nullptr, nullptr }
};

Actor *CreateDifficultyMeter( const CStdString &sDir, const XmlNode *pNode )
{
	DifficultyMeter *p = new DifficultyMeter;
	p->LoadFromNode( sDir, pNode );
	return p;
}
}

REGISTER_LUA_DERIVED_CLASS( DifficultyMeter, ActorFrame, g_DifficultyMeterMethods )
REGISTER_ACTOR_CLASS_WITH_NAME( "DifficultyMeter", &CreateDifficultyMeter )
