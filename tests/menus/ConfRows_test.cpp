/*
 * Drives option rows by name through a running engine and checks what they leave in the
 * preferences, the announcer and the note skin. The usual path is to look a row up, refresh its
 * choices, write an index with Put, then read it back with Get or as text through names[Get()].
 * gtest builds a new fixture, and so a new harness, for each TEST_F, but steps inside one test
 * build on the state left by earlier ones.
 */
#include "core/global.h"
#include "MenuScreenHarness.h"
#include "config/Preference.h"
#include "config/PrefsManager.h"
#include "menus/ConfOptionTable.h"
#include "themes/AnnouncerManager.h"
#include "themes/Command.h"
#include "themes/MessageManager.h"
#include "themes/ThemeManager.h"
#include "widgets/OptionRowHandler.h"
#include <memory>

// The machine-configuration rows on a started engine: every row's
// preference, the movers' rounding, and what a row reports when written.
namespace
{
// Keeps message names in order of arrival, so a test can check sequence as well as presence.
struct Watcher: IMessageSubscriber
{
	std::vector<std::string> v;
	void HandleMessage( const CStdString &s ) override { v.push_back( s ); }
};

struct ConfRows: testing::Test
{
	MenuHarness h{ {} };
	ConfOption &Row( const char *sz )
	{
		ConfOption *p = ConfOptionTable::Find( sz );
		EXPECT_NE( p, nullptr ) << sz;
		// Get returns an index into names, so the list is refreshed before a caller pairs the two.
		p->UpdateAvailableOptions();
		return *p;
	}
	static void SetPref( const char *szName, const char *szValue ) { IPreference::GetPreferenceByName( szName )->FromString( szValue ); }
	static std::string GetPref( const char *szName ) { return IPreference::GetPreferenceByName( szName )->ToString(); }
	std::string Choice( const char *sz ) { ConfOption &o = Row( sz ); return o.names[o.Get()]; }
};
}

// Each row finds its preference; each fixed choice written reads back as
// itself; the handler reports the row's effects with 0x01 on a change only.
TEST_F( ConfRows, EveryRowMovesItsPreference )
{
	const std::vector<ConfOption *> &v = ConfOptionTable::GetAll();
	// Pins the table size: adding or removing a row means changing this number.
	ASSERT_EQ( v.size(), 80u );
	for( ConfOption *p: v )
	{
		p->UpdateAvailableOptions();
		const int iGot = p->Get();
		// The max lets a row with no choices pass when it reports index 0.
		EXPECT_TRUE( iGot >= 0 && iGot < (int) std::max<size_t>( 1, p->names.size() ) ) << p->name;
		// Rows that build their list at run time get only the range check above, not the write and
		// read back.
		if( p->pfnMakeOptionsList != nullptr )
			continue;
		for( int c = 0; c < (int) p->names.size(); ++c )
		{
			p->Put( c );
			EXPECT_EQ( p->Get(), c ) << p->name << " choice " << p->names[c];
		}
	}
	EXPECT_EQ( ConfOptionTable::Find( "windowed" ), ConfOptionTable::Find( "Windowed" ) );

	// Effects expected besides the change bit, which is OR'ed in below: Windowed must report 0x03,
	// RandomBackgrounds just 0x01.
	struct { const char *szRow; int iEffects; } aRows[] = {
		{ "RandomBackgrounds", 0 }, { "Windowed", 0x02 }, { "AspectRatio", 0x40 }, { "SoundVolumeAttract", 0x10 }, { "AutogenSteps", 0x20 },
	};
	for( const auto &r: aRows )
	{
		OptionRowDefinition def;
		// Making the handler also fills def.choices, which sizes the selection vectors below.
		std::unique_ptr<OptionRowHandler> pHand( MakeOptionRowHandler( ParseCommands( ssprintf( "conf,%s", r.szRow ) ).v[0], def ) );
		ASSERT_NE( pHand, nullptr );
		std::vector<bool> vb[NUM_PLAYERS];
		for( auto &x: vb )
			x.assign( def.choices.size(), false );
		pHand->ImportOption( def, { PLAYER_1 }, vb );
		// Exporting the selection just imported changes nothing, so no effect may be reported.
		EXPECT_EQ( pHand->ExportOption( def, { PLAYER_1 }, vb ), 0 ) << r.szRow;
		const int iCur = GetOneSelection( vb[PLAYER_1] );
		vb[PLAYER_1].assign( def.choices.size(), false );
		// Picks the next choice, wrapping at the end: with two choices and 1 selected, (1 + 1) % 2
		// gives 0.
		vb[PLAYER_1][( iCur + 1 ) % def.choices.size()] = true;
		EXPECT_EQ( pHand->ExportOption( def, { PLAYER_1 }, vb ), r.iEffects | 0x01 ) << r.szRow;
	}
}

TEST_F( ConfRows, StoredValuesReadAsTheNearestChoice )
{
	// 12 is 2 from 10 and 3 from 15, so it reads as 10; 13 is the reverse.
	struct { const char *szPref, *szValue, *szRow, *szExpected; } aCases[] = {
		{ "NumBackgrounds", "12", "RandomBackgrounds", "10" },
		{ "NumBackgrounds", "13", "RandomBackgrounds", "15" },
		{ "MusicWheelSwitchSpeed", "20", "WheelSpeed", "REALLY FAST" },
		{ "ShowSongOptions", "-1", "ShowSongOptions", "ASK" },
		{ "DisplayAspectRatio", "1.7777", "AspectRatio", "16:9" },
	};
	for( const auto &c: aCases )
	{
		SetPref( c.szPref, c.szValue );
		EXPECT_EQ( Choice( c.szRow ), c.szExpected ) << c.szPref << "=" << c.szValue;
	}

	// Width alone cannot decide: 1280x1000 is 24 lines from 1024 but 40 from 960.
	struct { const char *szW, *szH, *szExpected; } aRes[] = { { "1280", "1000", "1280x1024" }, { "1152", "864", "1280x960" }, { "640", "480", "640" } };
	for( const auto &c: aRes )
	{
		SetPref( "DisplayWidth", c.szW );
		SetPref( "DisplayHeight", c.szH );
		EXPECT_EQ( Choice( "DisplayResolution" ), c.szExpected ) << c.szW << "x" << c.szH;
	}
	// Subscribed after the loop above, so its preference writes are not recorded.
	Watcher w;
	MESSAGEMAN->Subscribe( &w, "DisplayWidthChanged" );
	MESSAGEMAN->Subscribe( &w, "DisplayHeightChanged" );
	Row( "DisplayResolution" ).Put( 4 );
	EXPECT_EQ( GetPref( "DisplayWidth" ), "800" );
	EXPECT_EQ( GetPref( "DisplayHeight" ), "600" );
	EXPECT_EQ( w.v, ( std::vector<std::string>{ "DisplayWidthChanged", "DisplayHeightChanged" } ) );
	// The watcher is a local whose address was subscribed, so it is removed before it goes out of
	// scope.
	MESSAGEMAN->Unsubscribe( &w, "DisplayWidthChanged" );
	MESSAGEMAN->Unsubscribe( &w, "DisplayHeightChanged" );
}

TEST_F( ConfRows, EventChoiceSetsEventMode )
{
	ConfOption &o = Row( "SongsPerPlayOrEvent" );
	// Choice n stores n + 1 songs; the sixth choice, index 5, also turns event mode on.
	o.Put( 5 );
	EXPECT_EQ( GetPref( "SongsPerPlay" ), "6" );
	EXPECT_EQ( GetPref( "EventMode" ), "1" );
	EXPECT_EQ( o.names[o.Get()], "EVENT" );
	// Going back to a plain number must clear event mode, or the row would still read as EVENT.
	o.Put( 2 );
	EXPECT_EQ( GetPref( "SongsPerPlay" ), "3" );
	EXPECT_EQ( GetPref( "EventMode" ), "0" );
	EXPECT_EQ( o.names[o.Get()], "3" );
}

// Name lists match without case; announcer "OFF" when none; matching of
// language and theme starts past the first entry.
TEST_F( ConfRows, NameListsMatchWithoutCase )
{
	h.Home().WriteFile( "Announcers/Other/title menu game name/a.ogg", "" );
	// Drops cached directory listings so that the folder just written is seen.
	FILEMAN->FlushDirCache();
	ANNOUNCER->SwitchAnnouncer( "" );
	EXPECT_EQ( Choice( "Announcer" ), "OFF" );
	ConfOption &ann = Row( "Announcer" );
	ASSERT_EQ( ann.names.size(), 2u ) << "the installed announcer is listed";
	EXPECT_EQ( ann.names[1], "Other" );
	// The current announcer named in other case is still found.
	ANNOUNCER->SwitchAnnouncer( "other" );
	ASSERT_FALSE( ANNOUNCER->GetCurrentAnnouncerName().empty() );
	EXPECT_EQ( Choice( "Announcer" ), "Other" );
	// Choice 0 stores an empty name, not the text "OFF".
	ann.Put( 0 );
	EXPECT_EQ( ANNOUNCER->GetCurrentAnnouncerName(), "" );
	ann.Put( 1 );
	EXPECT_EQ( Choice( "Announcer" ), "Other" );

	EXPECT_EQ( Choice( "Game" ), CStdString( GAMESTATE->GetCurrentGame()->m_szName ).ToUpper() );

	ConfOption &lang = Row( "Language" );
	ASSERT_FALSE( lang.names.empty() );
	ASSERT_EQ( lang.names[0].CompareNoCase( THEME->GetCurLanguage() ), 0 ) << "the default theme's one language";
	EXPECT_EQ( lang.Get(), 0 );

	ConfOption &skin = Row( "DefaultNoteSkin" );
	ASSERT_FALSE( skin.names.empty() );
	skin.Put( (int) skin.names.size() - 1 );
	EXPECT_EQ( skin.Get(), (int) skin.names.size() - 1 );
	// Written after the skin, so that the last check can show the skin's choice survived.
	Row( "DefaultFailType" ).Put( 2 );
	EXPECT_EQ( Choice( "DefaultFailType" ), "OFF" );
	EXPECT_EQ( Row( "DefaultNoteSkin" ).Get(), (int) skin.names.size() - 1 ) << "the fail type kept the skin";
}

TEST( ConfRowsDeathTest, UnknownRowIsFatal )
{
	// This style runs the test binary afresh for the child instead of only forking, which suits an
	// engine that may have threads.
	testing::FLAGS_gtest_death_test_style = "threadsafe";
	// The harness is built inside the statement, so the engine starts in the child process that is
	// expected to die.
	EXPECT_DEATH( {
		MenuHarness h( {} );
		OptionRowDefinition def;
		delete MakeOptionRowHandler( ParseCommands( "conf,nosuch" ).v[0], def );
	}, "Invalid Conf type \"nosuch\"" );
}
