/*
 * Stands up the global managers, writes a complete theme to disk, switches to it and then creates
 * the game state; the destructor takes these down again, game state first. A test derives from the
 * fixture, loads a widget by one of the metric groups written here, and reads its target position
 * or colour through Dest. Many theme commands do nothing but shift an actor by one pixel, so that
 * the position tells how many commands were played.
 */
#ifndef READOUT_TEST_SUPPORT_H
#define READOUT_TEST_SUPPORT_H

// The read-out widgets and score displays over a fixture theme that defines
// every metric, font and graphic they read, with the game state, options
// and stage statistics they consult.

#include "core/global.h"
#include "../actors/ActorFileTestSupport.h"
#include "actors/FontManager.h"
#include "config/PrefsManager.h"
#include "core/RageUtil.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerState.h"
#include "gamestate/ProfileManager.h"
#include "gamestate/StatsManager.h"
#include <fstream>
#include <iterator>
#include <string>

// The state a const actor is tweening towards.
inline Actor::TweenState &Dest( const Actor &a ) { return const_cast<Actor &>( a ).DestTweenState(); }
// For widgets that hand out pointers; p must not be null.
inline Actor::TweenState &Dest( const Actor *p ) { return Dest( *p ); }

struct ReadoutFixture: ActorFileFixture
{
	PrefsManager m_Prefs;
	StatsManager m_Stats;
	ProfileManager m_Profiles;
	// Held by pointer so that it can be created after the theme is in place and destroyed before
	// the managers.
	std::unique_ptr<GameState> m_pGS;

	ReadoutFixture()
	{
		PREFSMAN = &m_Prefs;
		STATSMAN = &m_Stats;
		PROFILEMAN = &m_Profiles;
		FONT = new FontManager;
		// The files must be on disk before the switch, which loads them.
		WriteTheme();
		THEME->SwitchThemeAndLanguage( "readouts", "english" );
		m_pGS.reset( new GameState );
		GAMESTATE->m_pPlayerState[0]->m_PlayerNumber = PLAYER_1;
		GAMESTATE->m_pPlayerState[1]->m_PlayerNumber = PLAYER_2;
	}
	~ReadoutFixture() override
	{
		// The game state goes while the managers it may consult still exist. The remaining globals
		// are cleared here because the members they point to are destroyed once this body ends.
		m_pGS.reset();
		SAFE_DELETE( FONT );
		PREFSMAN = nullptr;
		STATSMAN = nullptr;
		PROFILEMAN = nullptr;
	}

	// Gives one actor the same command for all six step difficulties and all six course
	// difficulties. For "Meter" and "addx,1" the lines run from MeterSetBeginnerCommand=addx,1 to
	// MeterSetEditCourseCommand=addx,1. The course names have Regular and Difficult in place of
	// Medium and Hard.
	static std::string Commands( const char *szActor, const char *szMark )
	{
		std::string s;
		for( const char *d: { "Beginner", "Easy", "Medium", "Hard", "Challenge", "Edit" } )
			s += ssprintf( "%sSet%sCommand=%s\n", szActor, d, szMark );
		for( const char *d: { "Beginner", "Easy", "Regular", "Difficult", "Challenge", "Edit" } )
			s += ssprintf( "%sSet%sCourseCommand=%s\n", szActor, d, szMark );
		return s;
	}
	// Builds the metrics of one difficulty meter group. bAuto becomes AutoColorFeet 0 or 1; with
	// bNone false the group lacks DifficultySetNoneCommand but keeps the one for the meter.
	static std::string Meter( const char *szGroup, bool bAuto, bool bNone )
	{
		std::string s = ssprintf( "[%s]\nNumFeetInMeter=10\nMaxFeetInMeter=12\nGlowIfMeterGreaterThan=9\nShowFeet=1\n"
			"ShowDifficulty=1\nShowMeter=1\nShowEditDescription=1\nAutoColorFeet=%d\nZeroMeterString=?\n", szGroup, bAuto );
		for( const char *p: { "Feet", "Difficulty", "Meter", "EditDescription" } )
			s += ssprintf( "%sX=0\n%sY=0\n%sOnCommand=\n", p, p, p );
		// Every difficulty command moves its piece one pixel right, so x
		// counts the commands played.
		s += Commands( "Difficulty", "addx,1" ) + Commands( "Meter", "addx,1" );
		if( bNone )
			s += "DifficultySetNoneCommand=addx,1\nMeterSetNoneCommand=addx,1\n";
		else
			s += "MeterSetNoneCommand=addx,1\n";
		return s;
	}

	void WriteTheme()
	{
		std::string s = "[Common]\nColorP1=1,0,0,1\nColorP2=0,0,1,1\n";
		s += "[SongManager]\nBeginnerColor=1,1,1,1\nEasyColor=0,1,0,1\nMediumColor=1,1,0,1\nHardColor=1,0,0,1\n"
			"ChallengeColor=0,0,1,1\nEditColor=0.5,0.5,0.5,1\n";
		s += "[PercentageDisplay]\nPercentTotalSize=5\nPercentDecimalPlaces=2\n";
		for( const char *g: { "Pct", "PctRem", "ScoreDisplayPercentage Percent" } )
		{
			// The comparison goes through std::string because two char pointers would compare
			// addresses, not text. PctRem alone gets 1.
			s += ssprintf( "[%s]\nDancePointsDigits=5\nPercentUseRemainder=%d\nApplyScoreDisplayOptions=1\n", g, g == std::string( "PctRem" ) );
			for( const char *a: { "PercentP1", "PercentP2", "DancePointsP1", "PercentRemainderP1" } )
				s += ssprintf( "%sX=0\n%sY=0\n%sOnCommand=\n%sOffCommand=diffusealpha,0\n", a, a, a, a );
		}
		for( const char *g: { "BPMDisplay", "BPMCycle" } )
			s += ssprintf( "[%s]\nNormalColor=1,1,1,1\nChangeColor=1,0,0,1\nExtraColor=0,0,1,1\nCycle=%d\nSeparator=-\n"
				"NoBPMText=???\nTextX=0\nTextY=0\nTextOnCommand=\nLabelX=0\nLabelY=0\nLabelOnCommand=\n", g, g == std::string( "BPMCycle" ) );
		// DMAuto and DMAutoBare have equal metrics and differ in their bar graphic, two frames
		// against seven.
		s += Meter( "DM", false, true ) + Meter( "DMAuto", true, true ) + Meter( "DMNoNone", false, false ) + Meter( "DMAutoBare", true, true );
		s += "[ScreenEz2SelectMusic]\nDifficultyRatingSpacing=20\n";
		s += "[DifficultyDisplay]\nIconOnCommand=diffusealpha,1\nIconOffCommand=diffusealpha,0.25\n";
		s += "[ScoreDisplayBattle]\nItem1X=0\nItem1Y=0\nItem2X=20\nItem2Y=0\nItem3X=40\nItem3Y=0\n";
		s += "[ScoreDisplayRave]\nMeterP1OnCommand=\nLevelP1OnCommand=\n";
		s += "[ScoreDisplayLifeTime]\nFrameOnCommand=\nTimeRemainingOnCommand=\nDeltaSecondsOnCommand=\n";
		// Here y is the counter: each of these commands moves the text down one pixel.
		for( const char *c: { "None", "HitMine", "AvoidMine", "Miss", "Boo", "Good", "Great", "Perfect", "Marvelous", "NG", "OK", "GainLife" } )
			s += ssprintf( "DeltaSeconds%sCommand=addy,1\n", c );
		Write( "Themes/readouts/metrics.ini", s );
		// Profiles keep Lua tables, serialised by the theme's own Serialize.
		std::ifstream serialize( TREVALION_SOURCE_DIR "/Themes/default/Scripts/Serialize.lua" );
		// The empty braces are the end iterator, so the whole script is copied.
		Write( "Themes/readouts/Scripts/Serialize.lua", std::string( std::istreambuf_iterator<char>( serialize ), {} ) );

		for( const char *f: { "PercentageDisplay text", "Pct text", "Pct remainder", "PctRem text", "PctRem remainder",
			"ScoreDisplayPercentage Percent text", "BPMDisplay bpm", "BPMCycle bpm", "DM meter", "DM EditDescription",
			"DMAuto meter", "DMAuto EditDescription", "DMAutoBare meter", "DMAutoBare EditDescription", "DMNoNone meter", "DMNoNone EditDescription", "ScoreDisplayNormal numbers",
			"ScoreDisplayOni numbers", "ScoreDisplayLifeTime TimeRemaining", "ScoreDisplayLifeTime DeltaSeconds", "ScoreDisplayRave level" } )
		{
			// Six lines of 16 characters cover printable ASCII from the space on, matching the
			// 16x6 grid of the image. The text holds a percent sign, so it is passed as it is and
			// only the path is formatted.
			Write( ssprintf( "Themes/readouts/Fonts/%s.ini", f ), "[common]\nDefaultWidth=8\n[main]\nLine 0= !\"#$%&'()*+,-./\nLine 1=0123456789:;<=>?\nLine 2=@ABCDEFGHIJKLMNO\nLine 3=PQRSTUVWXYZ[\\]^_\nLine 4=`abcdefghijklmno\nLine 5=pqrstuvwxyz{|}~\n" );
			// 128 by 96 pixels in 16 columns and 6 rows makes glyph frames of 8 by 16, as wide as
			// DefaultWidth.
			WriteImage( ssprintf( "Themes/readouts/Fonts/%s 16x6.png", f ), 128, 96 );
		}
		for( const char *g: { "BPMDisplay label", "BPMCycle label", "DM difficulty", "DMAuto difficulty", "DMAutoBare difficulty", "DMNoNone difficulty",
			"DifficultyRating icon", "ScoreDisplayNormal frame", "ScoreDisplayOni frame", "ScoreDisplayLifeTime frame",
			"ScoreDisplayBattle frame", "ScoreDisplayBattle icon 1.5x", "ScoreDisplayRave stream level1", "ScoreDisplayRave stream level2",
			"ScoreDisplayRave stream level3", "ScoreDisplayRave frame base p1", "ScoreDisplayRave frame overlay p1" } )
			WriteImage( ssprintf( "Themes/readouts/Graphics/%s.png", g ), 8, 8 );
		// The size has to divide by the frame counts in the file name: 56 / 7 gives 8 pixel
		// frames, as 16 / 2 does for DMAuto, and 192 / 6 gives 32 for the difficulty bar.
		for( const char *g: { "DM", "DMNoNone", "DMAutoBare" } )
			WriteImage( ssprintf( "Themes/readouts/Graphics/%s bar 7x1.png", g ), 56, 8 );
		WriteImage( "Themes/readouts/Graphics/DMAuto bar 2x1.png", 16, 8 );
		WriteImage( "Themes/readouts/Graphics/DifficultyDisplay bar 6x1.png", 192, 20 );
	}
};

#endif
