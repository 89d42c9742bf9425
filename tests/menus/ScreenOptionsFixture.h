/*
 * Puts a ScreenOptions on test data and records what it asks of its subclass. Init() reads
 * OptionsSetup() once, so a test fills that before the screen is created and reads OptionsLog()
 * afterwards. Most overrides log first and then pass the call on, so a call's own line stands
 * ahead of those it causes. Setup and log are shared by the whole test program and keep their
 * contents until a test resets them.
 */
#ifndef SCREEN_OPTIONS_FIXTURE_H
#define SCREEN_OPTIONS_FIXTURE_H

// A screen of option rows for tests only: its rows come from the definitions
// and handlers the test puts in OptionsSetup(), its navigation mode is the
// test's, and it writes every import and export (row, players), exit request,
// leaving, sound and actor command to OptionsLog() as one line each.

#include "core/global.h"
#include "engine/Screen.h"
#include "menus/ScreenOptions.h"
#include "widgets/OptionRowHandler.h"
#include <string>
#include <vector>

struct OptionsFixtureSetup
{
	// Handlers pair with definitions by index; Init() fills a shorter handler list with nullptr
	// and cuts a longer one.
	std::vector<OptionRowDefinition> vDefs;
	// Empty: no handlers.
	std::vector<OptionRowHandler *> vHands;
	ScreenOptions::CursorMode cm = ScreenOptions::Separate;
	// While false, nav is ignored and the mode left by ScreenOptions::Init() stands.
	bool bSetNavigation = false;
	ScreenOptions::NavigationMode nav = ScreenOptions::FiveKey;
};
inline OptionsFixtureSetup &OptionsSetup()
{
	static OptionsFixtureSetup s;
	return s;
}
inline std::vector<std::string> &OptionsLog()
{
	static std::vector<std::string> v;
	return v;
}
// Players 1 and 2 give "P1,P2"; an empty list gives an empty string.
inline std::string PlayersText( const std::vector<PlayerNumber> &vpns )
{
	std::string s;
	for( PlayerNumber pn: vpns )
		s += ( s.empty() ? "P" : ",P" ) + std::to_string( pn + 1 );
	return s;
}

// Remembers one choice per player: what it exported last is what it imports.
class RecordingHandler: public OptionRowHandler
{
public:
	void Load( OptionRowDefinition &, CStdString ) override {}
	void ImportOption( const OptionRowDefinition &def, const std::vector<PlayerNumber> &vpns, std::vector<bool> vbSelectedOut[NUM_PLAYERS] ) const override
	{
		// Only sets a flag and never clears one. For a multiple-choice row, or a value outside the
		// row's choices, the selection is left as it was passed in.
		for( PlayerNumber pn: vpns )
			if( def.selectType != SELECT_MULTIPLE && m_iValue[pn] >= 0 && m_iValue[pn] < (int) vbSelectedOut[pn].size() )
				vbSelectedOut[pn][m_iValue[pn]] = true;
	}
	int ExportOption( const OptionRowDefinition &, const std::vector<PlayerNumber> &vpns, const std::vector<bool> vbSelected[NUM_PLAYERS] ) const override
	{
		for( PlayerNumber pn: vpns )
			m_iValue[pn] = GetOneSelection( vbSelected[pn] );
		++m_iExports;
		return 0;
	}
	// Mutable because the handler interface is const. Starting at 0, the first import picks the
	// first choice; a test can preset another.
	mutable int m_iValue[NUM_PLAYERS] = { 0, 0 };
	// Counts calls, not players: one export for both players adds 1.
	mutable int m_iExports = 0;
};

class ScreenOptionsFixture: public ScreenOptions
{
public:
	explicit ScreenOptionsFixture( const CStdString &sName ): ScreenOptions( sName ) {}
	void Init() override
	{
		ScreenOptions::Init();
		const OptionsFixtureSetup &s = OptionsSetup();
		// Set after the base Init(), so that cannot overwrite it, and before Set() receives the
		// rows.
		if( s.bSetNavigation )
			m_OptionsNavigation = s.nav;
		// A copy, so the resize does not alter the shared setup.
		std::vector<OptionRowHandler *> vHands = s.vHands;
		vHands.resize( s.vDefs.size(), nullptr );
		Set( s.cm, s.vDefs, vHands );
	}
	using ScreenOptions::LayoutRows;

protected:
	void ImportOptions( int iRow, const std::vector<PlayerNumber> &vpns ) override
	{
		Log( "import " + std::to_string( iRow ) + " " + PlayersText( vpns ) );
		GetRow( iRow ).ImportOptions( vpns );
	}
	void ExportOptions( int iRow, const std::vector<PlayerNumber> &vpns ) override
	{
		Log( "export " + std::to_string( iRow ) + " " + PlayersText( vpns ) );
		// Filled for every player, not just those in vpns, because the array is indexed by player
		// number.
		bool bFocus[NUM_PLAYERS];
		for( int p = 0; p < NUM_PLAYERS; ++p )
			bFocus[p] = GetCurrentRow( (PlayerNumber) p ) == iRow;
		GetRow( iRow ).ExportOptions( vpns, bFocus );
	}
	void UpdateOptionIcon( int iRow, PlayerNumber pn ) override
	{
		Log( "icon " + std::to_string( iRow ) + " P" + std::to_string( pn + 1 ) );
	}
	void RequestExit() override
	{
		Log( "RequestExit" );
		ScreenOptions::RequestExit();
	}
	// These two only log, so the screen stays up and can still be examined after it has asked to
	// leave.
	void GoToNextScreen() override { Log( "GoToNextScreen" ); }
	void GoToPrevScreen() override { Log( "GoToPrevScreen" ); }
	void PlayOptionsSound( RageSound *pSound, const CStdString &sName ) override
	{
		Log( "sound " + sName );
		ScreenOptions::PlayOptionsSound( pSound, sName );
	}
	void RunActorCommand( Actor &actor, const CStdString &sCommand ) override
	{
		Log( "command " + actor.GetName() + " " + sCommand );
		ScreenOptions::RunActorCommand( actor, sCommand );
	}

private:
	static void Log( const std::string &s ) { OptionsLog().push_back( s ); }
};
REGISTER_SCREEN_CLASS( ScreenOptionsFixture );

#endif
