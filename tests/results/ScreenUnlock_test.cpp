#include "core/global.h"
#include "../menus/MenuScreenHarness.h"
#include "config/PrefsManager.h"
#include "core/RageUtil.h"
#include "gamestate/UnlockManager.h"
#include "results/ScreenUnlock.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include <map>

namespace
{
const char *const LIBRARY = "AdditionalFolders=" TREVALION_TEST_DATA "/menus/library";

std::vector<std::string> Unlock( const std::vector<std::string> &asExtra = {} )
{
	std::vector<std::string> v = { "ScreenUnlock::NextScreen=ScreenNext", "ScreenNext::Class=ScreenRecording",
		"ScreenUnlock::UnlockTextScrollRows=2", "ScreenUnlock::TimeToDisplay=3" };
	v.insert( v.end(), asExtra.begin(), asExtra.end() );
	return v;
}

// The entries, in order, as the theme's "Unlocks" group would give them.
void LoadEntries( const std::vector<std::string> &asEntries )
{
	std::map<CStdString, CStdString> m;
	CStdString sNames;
	for( size_t i = 0; i < asEntries.size(); ++i )
	{
		const CStdString sName = ssprintf( "E%d", (int) i + 1 );
		sNames += ( i ? "," : "" ) + sName;
		m["Unlock" + sName] = asEntries[i];
	}
	m["UnlockNames"] = sNames;
	UNLOCKMAN->Load( [&]( const CStdString &sName, CStdString &sOut ) {
		auto it = m.find( sName );
		if( it == m.end() )
			return false;
		sOut = it->second;
		return true;
	} );
}

ScreenUnlock *ShowUnlock( MenuHarness &h )
{
	SCREENMAN->SetNewScreen( "ScreenUnlock" );
	h.Frames( 1 );
	return h.TopAs<ScreenUnlock>();
}

bool IsChild( const ActorFrame &f, const Actor *p )
{
	const auto &v = f.GetChildren();
	return std::find( v.begin(), v.end(), p ) != v.end();
}

// Five entries: two locked, two unlocked by code 1, a song not installed.
const std::vector<std::string> FIVE = {
	"course,Six Stops;ArcadePoints,1000", "steps,Trevalion Demos/Neon Stride,Hard;ArcadePoints,1000",
	"song,Trevalion Demos/Sunrise Walk;code,1", "course,Single Only;code,1", "song,Not Installed/Nowhere;code,1" };
}

// Off, or nothing to show: the next screen at the first update.
TEST( AttractLoop, UnlockLeavesWhenNothingToShow )
{
	for( bool bOn: { false, true } )
	{
		MenuHarness h( Unlock(), { std::string( "UseUnlockSystem=" ) + ( bOn ? "1" : "0" ) } );
		LoadEntries( bOn ? std::vector<std::string>() : std::vector<std::string>{ "song,Trevalion Demos/Sunrise Walk;ArcadePoints,5" } );
		SCREENMAN->SetNewScreen( "ScreenUnlock" );
		h.Frames( 2 );
		EXPECT_EQ( h.Top(), "ScreenNext" ) << bOn;
	}
}

// Locked entries: "???" in their type's colour and no icon on the screen;
// unlocked: a song in its group's colour, a course in white; an entry whose
// song is not installed is shown as a modifier, with a warning.
TEST( AttractLoop, UnlockEntriesAndColours )
{
	MenuHarness h( Unlock( { "ScreenUnlock::UnlockTextScroll=2", "ScreenUnlock::TypeOfPointsToDisplay=dp" } ),
		{ "UseUnlockSystem=1", LIBRARY } );
	LoadEntries( FIVE );
	UNLOCKMAN->UnlockCode( 1 );
	LogCapture log;
	ScreenUnlock *p = ShowUnlock( h );
	ASSERT_NE( p, nullptr );
	EXPECT_EQ( log.Count( "is not installed" ), 1 );

	const auto &vTexts = p->GetScrollTexts();
	ASSERT_EQ( vTexts.size(), 5u );
	const Song *pSunrise = SONGMAN->FindSong( "Trevalion Demos/Sunrise Walk" );
	ASSERT_NE( pSunrise, nullptr );
	const RageColor cGroup = SONGMAN->GetSongGroupColor( pSunrise->m_sGroupName );
	struct Row
	{
		const char *szText;
		RageColor c;
	} aRows[] = {
		{ "???", RageColor( 0, 1, 0, 1 ) },
		{ "???", RageColor( 0.5f, 0, 0, 1 ) },
		{ "Sunrise Walk", cGroup },
		{ "Single Only", RageColor( 1, 1, 1, 1 ) },
		{ "", RageColor( 1, 1, 1, 1 ) },
	};
	for( int i = 0; i < 5; ++i )
	{
		EXPECT_EQ( vTexts[i]->GetText(), aRows[i].szText ) << "entry " << i + 1;
		// The motion fades alpha; the colour is the tween's destination.
		vTexts[i]->FinishTweening();
		const RageColor c = vTexts[i]->GetDiffuse();
		EXPECT_TRUE( c.r == aRows[i].c.r && c.g == aRows[i].c.g && c.b == aRows[i].c.b ) << "entry " << i + 1 << " " << c.r << "," << c.g << "," << c.b;
	}
	// Entry icons for the entries with a song, on the screen when unlocked.
	const auto &vIcons = p->GetEntryIcons();
	ASSERT_EQ( vIcons.size(), 5u );
	EXPECT_EQ( vIcons[0], nullptr );
	ASSERT_NE( vIcons[1], nullptr );
	EXPECT_FALSE( IsChild( *p, vIcons[1].get() ) );
	ASSERT_NE( vIcons[2], nullptr );
	EXPECT_TRUE( IsChild( *p, vIcons[2].get() ) );
	EXPECT_EQ( vIcons[2]->GetName(), "Unlock3" );
	EXPECT_EQ( p->GetScrollIcons().size(), 5u );
	// The points type is case-sensitive.
	EXPECT_EQ( p->GetPointsText().GetText(), "" );
}

// The scroll's timing: a second less than the screen's when it stays over
// 2 s; the screen itself stays its full time.
TEST( AttractLoop, UnlockTiming )
{
	for( int iTime: { 2, 3 } )
	{
		MenuHarness h( Unlock( { "ScreenUnlock::UnlockTextScroll=1", "ScreenUnlock::TimeToDisplay=" + std::to_string( iTime ),
			"ScreenUnlock::TypeOfPointsToDisplay=AP" } ), { "UseUnlockSystem=1", LIBRARY } );
		LoadEntries( FIVE );
		ScreenUnlock *p = ShowUnlock( h );
		ASSERT_NE( p, nullptr );
		EXPECT_FLOAT_EQ( p->GetSecondsPerLine(), 2.0f / ( 5 + 2 ) ) << iTime;
		EXPECT_TRUE( p->GetScrollIcons().empty() );
		EXPECT_EQ( p->GetPointsText().GetText(), "1000" );
		h.Frames( iTime * 60 - 3 );
		EXPECT_FALSE( p->IsTransitioning() ) << iTime;
		h.Frames( 6 );
		EXPECT_TRUE( p->IsTransitioning() ) << iTime;
	}
}

// The ending rows: the last R entries move in two stages, and the closing
// list holds the last R unlocked songs.
TEST( AttractLoop, UnlockClosingList )
{
	MenuHarness h( Unlock( { "ScreenUnlock::UnlockTextScroll=3", "ScreenUnlock::UnlockTextScrollStartY=400",
		"ScreenUnlock::UnlockTextScrollEndY=100" } ), { "UseUnlockSystem=1" } );
	LoadEntries( { "song,Trevalion Demos/Neon Stride;code,1", "song,Trevalion Demos/Shifting Gears;code,1",
		"song,Trevalion Demos/Sunrise Walk;code,1", "mod,Boost;ArcadePoints,5", "song,Trevalion Demos/Sunrise Walk;ArcadePoints,5" } );
	UNLOCKMAN->UnlockCode( 1 );
	LogCapture log;
	ScreenUnlock *p = ShowUnlock( h );
	ASSERT_NE( p, nullptr );
	// T 3 is timed on 2 s: s = 2 / (5 + 3 * 2 + 4).
	const float s = 2.0f / 15;
	EXPECT_FLOAT_EQ( p->GetSecondsPerLine(), s );
	for( int i: { 4, 5 } )
	{
		const float r = 2 + i - 0.5f - 5, a = ( 2 - r ) * s, b = ( r + 6 ) * s - a;
		const float fTarget = 100 - ( r / 2 ) * ( 100 - 400 );
		EXPECT_TRUE( log.Has( ssprintf( "command for icon %d: diffusealpha,0;sleep,%f;diffusealpha,1;linear,%f;y,%f;linear,%f;y,%f;linear,0.1;diffusealpha,0",
			i, ( i - 1 ) * s, a, fTarget, 2 * b, 100.0f ) ) ) << i;
	}
	EXPECT_FALSE( log.Has( "command for icon 3:" ) );
	// Three unlocked songs, a list of at most two: Shifting Gears, then Sunrise Walk nearest the end.
	const auto &vTexts = p->GetScrollTexts();
	ASSERT_EQ( vTexts.size(), 7u );
	EXPECT_EQ( vTexts[5]->GetText(), "Sunrise Walk" );
	EXPECT_EQ( vTexts[6]->GetText(), "Shifting Gears\n(tempo change)" );
	vTexts[5]->FinishTweening();
	vTexts[6]->FinishTweening();
	EXPECT_FLOAT_EQ( vTexts[5]->GetY(), 400 + ( 100 - 400 ) * 1.5f / 2 );
	EXPECT_FLOAT_EQ( vTexts[6]->GetY(), 400 + ( 100 - 400 ) * 0.5f / 2 );
	EXPECT_EQ( p->GetScrollIcons().size(), 7u );
}
