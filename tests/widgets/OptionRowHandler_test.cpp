/*
 * Exercises how a theme command such as "list,Speed" becomes an option row: which handler is
 * built, what the row definition then holds, and how selections travel to and from the game's
 * state. Typically a test sets metrics, calls Make to get a handler and a filled definition, then
 * passes one bool vector per player through ImportOption and ExportOption and checks the vectors,
 * the log or the game state. One definition often serves several Make calls, so an expectation
 * covers the latest call. The game state, machine profile and option lookup are globals shared
 * beyond a single test body.
 */
#include "core/global.h"
#include "WheelTestSupport.h"
#include "charts/GameManager.h"
#include "charts/Steps.h"
#include "gamestate/ProfileManager.h"
#include "songs/Song.h"
#include "gamestate/Profile.h"
#include "themes/Command.h"
#include "themes/LuaManager.h"
#include "themes/MessageManager.h"
#include "widgets/ConfOption.h"
#include "widgets/OptionRowHandler.h"
#include "widgets/OptionRowHandlerList.h"
#include "widgets/OptionRowHandlerLua.h"
#include "widgets/OptionRowHandlerSteps.h"
#include "widgets/OptionRowHandlerStepsType.h"
#include <gtest/gtest.h>
#include <memory>

namespace
{
struct OptionRowHandlerTest: WheelFixture
{
	// Parses the command text and takes ownership of the handler the factory returns. The result
	// is null when no handler could be built, and def is filled during this call, so it can be
	// checked even if the handler is dropped at once.
	std::unique_ptr<OptionRowHandler> Make( const char *szCommand, OptionRowDefinition &def )
	{
		Command cmd;
		cmd.Load( szCommand );
		return std::unique_ptr<OptionRowHandler>( MakeOptionRowHandler( cmd, def ) );
	}
	const std::vector<PlayerNumber> m_vBoth{ PLAYER_1, PLAYER_2 };
};

TEST_F( OptionRowHandlerTest, FactoryChoosesKindAndWarnsOnArity )
{
	SetMetrics( "[ScreenOptionsMaster]\nSpeed=1\nSpeed,1=name,x1\nSpeedDefault=\n" );
	LogCapture log;
	OptionRowDefinition def;
	// The temporary handler lives until the end of this statement, so the cast pointer may be
	// compared with null here but not kept.
	EXPECT_NE( dynamic_cast<OptionRowHandlerList *>( Make( "LIST,Speed", def ).get() ), nullptr );
	EXPECT_NE( dynamic_cast<OptionRowHandlerList *>( Make( "list,Speed,x", def ).get() ), nullptr );
	EXPECT_EQ( Make( "nosuch", def ), nullptr );
	// Counted after the first unknown command, so the difference below measures only what the
	// extra argument in "nosuch,x" adds: exactly one warning.
	const int iWarnings = log.Count( "WARNING" );
	EXPECT_EQ( Make( "nosuch,x", def ), nullptr );
	EXPECT_EQ( log.Count( "WARNING" ), iWarnings + 1 );
	EXPECT_EQ( Make( "list", def ), nullptr );
}

TEST( OptionRowDefinition, TypeNamesAndSelection )
{
	EXPECT_EQ( SelectTypeToString( SELECT_INVALID ), "" );
	EXPECT_EQ( StringToSelectType( "selectmultiple" ), SELECT_MULTIPLE );
	EXPECT_EQ( StringToLayoutType( "SHOWONEINROW" ), LAYOUT_SHOW_ONE_IN_ROW );
	EXPECT_EQ( LayoutTypeToString( LAYOUT_INVALID ), "" );
	std::vector<bool> v( 3 );
	// With nothing selected a multiple-choice row is valid, while the same state in a SELECT_ONE
	// row ends the program, as the last check shows with "0/2".
	VerifySelected( SELECT_MULTIPLE, v, "Row" );
	SelectExactlyOne( 2, v );
	EXPECT_EQ( v, std::vector<bool>( { false, false, true } ) );
	EXPECT_EQ( GetOneSelection( v ), 2 );
	// Valid indexes for three choices are 0 to 2, so 3 is the first one refused. The death check
	// runs in a child process and leaves v as it was.
	EXPECT_DEATH( SelectExactlyOne( 3, v ), "3/3" );
	EXPECT_DEATH( VerifySelected( SELECT_ONE, std::vector<bool>( 2 ), "Row" ), "Row: 0/2" );
}

TEST_F( OptionRowHandlerTest, ThemeListFlagsEntriesAndImport )
{
	// Entry 2 of N asks for a style that does not exist, so only One and Three remain of its three
	// entries. The flags after the count in N apply to the whole row.
	SetMetrics( "[ScreenOptionsMaster]\nN=3;selectmultiple;together;broadcastonexport,A,B\nNDefault=\n"
		"N,1=name,One\nN,2=name,Two;style,nosuchstyle\nN,3=name,Three\n"
		"E=1\nE,1=mod,2x\nEDefault=\nP=2;EnabledForPlayers,2\nP,1=name,a\nP,2=name,b\nPDefault=\n"
		"Bad=1;foo\nBad,1=name,a\nBadDefault=\nEmpty=\nEmptyDefault=\nZ=2;enabledforplayers,3,1\nZ,1=name,a;style,nosuch\nZ,2=name,b;style,nosuch\nZDefault=\n" );
	LogCapture log;
	OptionRowDefinition def;
	auto pHand = Make( "list,N", def );
	EXPECT_EQ( def.selectType, SELECT_MULTIPLE );
	EXPECT_TRUE( def.bOneChoiceForAllPlayers );
	EXPECT_EQ( def.choices, std::vector<CStdString>( { "One", "Three" } ) );
	EXPECT_TRUE( log.Has( "\"N\" is not playable." ) );

	// The entry of E has no name command, so its choice takes the row's name. The definition still
	// held One and Three before this call, which shows that loading replaces the choices and does
	// not append to them.
	Make( "list,E", def );
	EXPECT_EQ( def.choices, std::vector<CStdString>( { "E" } ) );
	Make( "list,P", def );
	// Player numbers in the metrics count from 1, so the argument 2 means PLAYER_2.
	EXPECT_EQ( def.enabledForPlayers, std::set<PlayerNumber>( { PLAYER_2 } ) );

	// Player 1 out of range is skipped with a warning; every entry
	// unplayable leaves one disabled empty choice.
	Make( "list,Z", def );
	EXPECT_TRUE( log.Has( "is not 1 or 2" ) );
	// The flag also lists 1, a valid player, so the set is empty because no entry can be played,
	// not because 3 was refused.
	EXPECT_TRUE( def.enabledForPlayers.empty() );
	EXPECT_EQ( def.choices, std::vector<CStdString>( 1 ) );

	EXPECT_DEATH( Make( "list,Bad", def ), "Unkown row flag \"foo\"" );
	EXPECT_DEATH( Make( "list,Empty", def ), "Parse error in ScreenOptionsMaster::Empty" );

	// Export broadcasts each name once for both players.
	struct Counter: IMessageSubscriber
	{
		int n = 0;
		void HandleMessage( const CStdString & ) override { ++n; }
	} a, b;
	MESSAGEMAN->Subscribe( &a, "A" );
	MESSAGEMAN->Subscribe( &b, "B" );
	Make( "list,N", def );
	pHand = Make( "list,N", def );
	// Two flags per player match the two entries left in N. None is set, so the messages A and B
	// come from the row's own flag and not from a chosen entry.
	std::vector<bool> v[NUM_PLAYERS] = { std::vector<bool>( 2 ), std::vector<bool>( 2 ) };
	pHand->ExportOption( def, m_vBoth, v );
	EXPECT_EQ( a.n, 1 );
	EXPECT_EQ( b.n, 1 );
	// Both counters are locals, so they must be unsubscribed before they go out of scope.
	MESSAGEMAN->Unsubscribe( &a, "A" );
	MESSAGEMAN->Unsubscribe( &b, "B" );
}

TEST_F( OptionRowHandlerTest, ImportFallbacks )
{
	// Entry 1 of F has only a name and can serve as the fallback when nothing matches. Both
	// entries of G set a modifier, so G has no such entry and ends at entry 0 with a warning.
	SetMetrics( "[ScreenOptionsMaster]\nF=2\nF,1=name,Plain\nF,2=name,Two;mod,2x\nFDefault=\n"
		"G=2\nG,1=name,One;mod,2x\nG,2=name,Two;mod,3x\nGDefault=\n" );
	LogCapture log;
	OptionRowDefinition def;
	std::vector<bool> v[NUM_PLAYERS] = { std::vector<bool>( 2 ), std::vector<bool>( 2 ) };
	auto pHand = Make( "list,F", def );
	pHand->ImportOption( def, m_vBoth, v );
	EXPECT_EQ( v[0], std::vector<bool>( { true, false } ) );
	// Has to be checked before G is imported, because both rows write to the same log.
	EXPECT_FALSE( log.Has( "No options in row" ) );
	pHand = Make( "list,G", def );
	pHand->ImportOption( def, m_vBoth, v );
	EXPECT_EQ( v[1], std::vector<bool>( { true, false } ) );
	EXPECT_TRUE( log.Has( "No options in row \"G\" were selected, and no fallback row found; selected entry 0" ) );
}

// Of two entries that describe the current mode, the later is selected; an
// export applies the default before the chosen entries, so an entry wins
// over the default where both set one thing.
TEST_F( OptionRowHandlerTest, ImportPrefersTheLaterMatchAndExportAppliesTheDefaultFirst )
{
	// Entries 1 and 3 both describe 2x, so importing at 2x selects index 2. Exporting index 1
	// first applies the default, 1.5x and hidden, then 3x: the speed is replaced and hidden stays.
	// In the reverse order the speed would end at 1.5x.
	SetMetrics( "[ScreenOptionsMaster]\nH=3\nH,1=name,A;mod,2x\nH,2=name,B;mod,3x\nH,3=name,C;mod,2x\n"
		"HDefault=mod,1.5x;mod,hidden\n" );
	GAMESTATE->m_pPlayerState[PLAYER_1]->m_PlayerOptions.FromString( "2x" );
	OptionRowDefinition def;
	auto pHand = Make( "list,H", def );
	std::vector<bool> v[NUM_PLAYERS] = { std::vector<bool>( 3 ), std::vector<bool>( 3 ) };
	const std::vector<PlayerNumber> vOne{ PLAYER_1 };
	pHand->ImportOption( def, vOne, v );
	EXPECT_EQ( v[0], std::vector<bool>( { false, false, true } ) );

	SelectExactlyOne( 1, v[0] );
	pHand->ExportOption( def, vOne, v );
	const CStdString sMods = GAMESTATE->m_pPlayerState[PLAYER_1]->m_PlayerOptions.GetString();
	EXPECT_NE( sMods.find( "3x" ), std::string::npos ) << sMods;
	EXPECT_NE( sMods.find( "Hidden" ), std::string::npos ) << sMods;
}

// The profiles' own speeds follow the theme's speed list, sorted and named
// as the speed row names them.
TEST_F( OptionRowHandlerTest, ProfileSpeedsExtendTheSpeedList )
{
	SetMetrics( "[ScreenOptionsMaster]\nSpeed=1\nSpeed,1=name,x1;mod,1x\nSpeedDefault=\n" );
	// Given out of order on purpose: the expected list has 1.5x first, then C450, then M600, all
	// after the theme's own x1.
	PROFILEMAN->GetMachineProfile()->m_sAdditionalSpeedMods = { "M600", "1.5x", "C450" };
	OptionRowDefinition def;
	Make( "list,Speed", def );
	EXPECT_EQ( def.choices, std::vector<CStdString>( { "x1", "x1.5", "c450", "m600" } ) );
	PROFILEMAN->GetMachineProfile()->m_sAdditionalSpeedMods.clear();
}

TEST( OptionRowHandlerList, SpeedModNames )
{
	EXPECT_EQ( OptionRowHandlerList::SpeedModDisplayName( "1.5x" ), "x1.5" );
	EXPECT_EQ( OptionRowHandlerList::SpeedModDisplayName( "C450" ), "c450" );
	EXPECT_EQ( OptionRowHandlerList::SpeedModDisplayName( "M600" ), "m600" );
}

// With no songs the group list still offers one choice, and with no current song the steps row
// offers "none", so neither row is ever empty here.
TEST_F( OptionRowHandlerTest, EmptyLibraryGroupsAndNoSongSteps )
{
	OptionRowDefinition def;
	Make( "list,Groups", def );
	EXPECT_EQ( def.choices, std::vector<CStdString>( { "AllGroups" } ) );
	Make( "steps,EditSteps", def );
	EXPECT_EQ( def.choices, std::vector<CStdString>( { "none" } ) );
	EXPECT_DEATH( Make( "steps,Other", def ), "invalid StepsType param \"Other\"" );
}

// The editor's rows: every difficulty, the song's edits and a new one; the
// source rows are disabled while player 1 edits steps.
TEST_F( OptionRowHandlerTest, EditorStepsRows )
{
	GAMESTATE->m_pCurGame = GameManager::StringToGame( "dance" );
	Song song;
	for( Difficulty dc: { DIFFICULTY_EASY, DIFFICULTY_HARD, DIFFICULTY_EDIT } )
	{
		Steps *p = new Steps;
		p->m_StepsType = STEPS_TYPE_DANCE_SINGLE;
		p->SetDifficulty( dc );
		if( dc == DIFFICULTY_EDIT )
			p->SetDescription( "Mine" );
		song.AddSteps( p );
	}
	GAMESTATE->m_pCurSong.Set( &song );
	GAMESTATE->m_stEdit.Set( STEPS_TYPE_DANCE_SINGLE );
	OptionRowDefinition def;
	Make( "steps,EditSteps", def );
	// Five regular difficulties, the one edit and the new edit make seven. The five are listed
	// although the song has only easy and hard steps, which puts the edit at index 5.
	ASSERT_EQ( def.choices.size(), 7u );
	EXPECT_EQ( def.choices[5], "Mine" );
	EXPECT_EQ( def.choices[6], "NewEdit" );

	GAMESTATE->m_pCurSteps[PLAYER_1].Set( song.GetStepsByDifficulty( STEPS_TYPE_DANCE_SINGLE, DIFFICULTY_EASY ) );
	Make( "steps,EditSourceSteps", def );
	EXPECT_TRUE( def.enabledForPlayers.empty() );
	Make( "stepstype,EditSourceStepsType", def );
	EXPECT_TRUE( def.enabledForPlayers.empty() );
	// The song is a local, so the global state must let go of its steps and of the song itself
	// before this function returns.
	GAMESTATE->m_pCurSteps[PLAYER_1].Set( nullptr );
	GAMESTATE->m_pCurSong.Set( nullptr );
}

// Kept outside the test because the lambdas that read and write it capture nothing.
int g_iPref = 0;
ConfOption g_Opt;
// Ignores case, so the command "conf,fake" finds "Fake". Other names give null, which the handler
// turns into the fatal "Invalid Conf type".
ConfOption *FindFake( const CStdString &s ) { return s.EqualsNoCase( "Fake" ) ? &g_Opt : nullptr; }

TEST_F( OptionRowHandlerTest, ConfigRow )
{
	g_Opt.name = "Fake";
	g_Opt.names = { "Off", "On" };
	g_Opt.pfnGet = []( const ConfOption & ) { return g_iPref; };
	g_Opt.pfnPut = []( const ConfOption &, int i ) { g_iPref = i; };
	g_Opt.iEffects = 4;
	ConfOption::SetFindFn( FindFake );
	OptionRowDefinition def;
	auto pHand = Make( "conf,fake", def );
	std::vector<bool> v[NUM_PLAYERS] = { std::vector<bool>( 2 ), std::vector<bool>( 2 ) };
	const std::vector<PlayerNumber> vOne{ PLAYER_1 };
	pHand->ImportOption( def, vOne, v );
	// Import selected choice 0 from the stored 0, so this export changes nothing and reports no
	// effects. Choosing 1 afterwards returns 5: the 4 set in iEffects plus 1.
	EXPECT_EQ( pHand->ExportOption( def, vOne, v ), 0 );
	SelectExactlyOne( 1, v[0] );
	EXPECT_EQ( pHand->ExportOption( def, vOne, v ), 5 );
	LogCapture log;
	// Two choices allow only 0 and 1. A stored 7 selects choice 0 and is logged.
	g_iPref = 7;
	pHand->ImportOption( def, vOne, v );
	EXPECT_EQ( GetOneSelection( v[0] ), 0 );
	EXPECT_TRUE( log.Has( "outside its 2 choices" ) );
	EXPECT_DEATH( Make( "conf,nosuch", def ), "Invalid Conf type \"nosuch\"" );
	// The lookup is static, so the fake one would otherwise stay installed after this test.
	ConfOption::SetFindFn( nullptr );
}

TEST_F( OptionRowHandlerTest, LuaRow )
{
	LogCapture log;
	OptionRowDefinition def;
	// Lua counts from 1, so [2][2] sets the second flag of the function's second argument, which
	// arrives in C++ as index 1. EnabledForPlayers is left out, and the row is then enabled for
	// both players.
	const char *szRow = "lua,{Name='L';LayoutType='showoneinrow';SelectType='SelectOne';Choices={'a';'b'};"
		"ReloadRowMessages={'A';'B'};LoadSelections=function(...) ({...})[2][2]=true end;"
		"SaveSelections=function(...) LuaSaved=(LuaSaved or 0)+1 end}";
	auto pHand = Make( szRow, def );
	EXPECT_EQ( def.name, "L" );
	EXPECT_EQ( def.layoutType, LAYOUT_SHOW_ONE_IN_ROW );
	EXPECT_EQ( def.enabledForPlayers.size(), 2u );
	EXPECT_EQ( log.Count( "Found ReloadRowMessage" ), 2 );
	std::vector<bool> v[NUM_PLAYERS] = { std::vector<bool>( 2 ), std::vector<bool>( 2 ) };
	pHand->ImportOption( def, m_vBoth, v );
	EXPECT_EQ( v[1], std::vector<bool>( { false, true } ) );
	pHand->ExportOption( def, m_vBoth, v );

	// An empty EnabledForPlayers table disables the row for everyone, unlike a missing one.
	Make( "lua,{Name='L';LayoutType='ShowAllInRow';SelectType='SelectOne';Choices={'a'};EnabledForPlayers={}}", def );
	EXPECT_TRUE( def.enabledForPlayers.empty() );

	// A raising LoadSelections is reported once and keeps choice 0.
	pHand = Make( "lua,{Name='E';LayoutType='ShowAllInRow';SelectType='SelectOne';Choices={'a';'b'};"
		"LoadSelections=function() error('boom') end}", def );
	// Player 2's flags still hold false, true from the row L, so the expected true, false shows
	// that a failed load resets them.
	pHand->ImportOption( def, m_vBoth, v );
	EXPECT_EQ( v[0], std::vector<bool>( { true, false } ) );
	EXPECT_EQ( v[1], std::vector<bool>( { true, false } ) );
	EXPECT_TRUE( log.Has( "boom" ) );
	EXPECT_EQ( log.Count( "LUA_ERROR" ), 1 ) << "reported once per row, not once per player";
	// Get must be paired with Release, also for a mere look at the stack depth.
	lua_State *L = LUA->Get();
	EXPECT_EQ( lua_gettop( L ), 0 ) << "the stack is popped";
	LUA->Release( L );
	pHand = Make( "lua,{Name='Next';LayoutType='ShowAllInRow';SelectType='SelectOne';Choices={'a'}}", def );
	EXPECT_EQ( def.name, "Next" );

	EXPECT_DEATH( Make( "lua,{Name={}}", def ), "\"Name\" entry is not a string" );
	// The unknown layout is what ends the load, although Choices is empty too.
	EXPECT_DEATH( Make( "lua,{Name='x';LayoutType='x';SelectType='SelectOne';Choices={}}", def ), "LayoutType" );
}
}
