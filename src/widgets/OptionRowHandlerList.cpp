/*
 * Offers a list of choices, each paired with a GameCommand that is applied when the choice is
 * exported. Load builds the list from the game's own data for a built-in name and from theme
 * metrics for other names. Import asks the commands whether they describe the current state and
 * sets the flags from that; export applies the default and then the selected commands. The
 * definition's choices, m_aListEntries and the players' flags share one index, so they must stay
 * in step.
 */
#include "core/global.h"
#include "widgets/OptionRowHandlerList.h"
#include "charts/GameManager.h"
#include "charts/Steps.h"
#include "charts/StepsUtil.h"
#include "charts/Style.h"
#include "config/PrefsManager.h"
#include "core/RageException.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "core/Regex.h"
#include "gamestate/GameState.h"
#include "gamestate/Profile.h"
#include "gamestate/ProfileManager.h"
#include "songs/Course.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "songs/SongUtil.h"
#include "songs/Trail.h"
#include "themes/CommonMetrics.h"
#include "themes/MessageManager.h"
#include "themes/NoteSkinManager.h"
#include "themes/ThemeManager.h"
#include "widgets/DifficultyMeter.h"
#include <algorithm>

void OptionRowHandlerList::Init()
{
	OptionRowHandler::Init();
	m_aListEntries.clear();
	m_Default.Init();
	m_bUseModNameForIcon = false;
	m_vsBroadcastOnExport.clear();
}

// Both Init calls come first because they would undo the lines after them: one clears m_sParam,
// which Reload needs, and the other turns theme translation on.
void OptionRowHandlerList::StartBuiltIn( OptionRowDefinition &defOut, const CStdString &sParam )
{
	Init();
	defOut.Init();
	m_sParam = sParam;
	defOut.bAllowThemeItems = false;
}

void OptionRowHandlerList::AddEntry( OptionRowDefinition &defOut, const CStdString &sChoice, const GameCommand &gc )
{
	m_aListEntries.push_back( gc );
	defOut.choices.push_back( sChoice );
}

// The parameter is taken by value because Reload passes m_sParam, which Init clears before the
// name is used for the last time.
void OptionRowHandlerList::Load( OptionRowDefinition &defOut, CStdString sParam )
{
	ASSERT( !sParam.empty() );
	typedef void (OptionRowHandlerList::*FillFn)( OptionRowDefinition & );
	static const struct { const char *szName; FillFn pfn; } builtIns[] = {
		{ "NoteSkins", &OptionRowHandlerList::FillNoteSkins },
		{ "Styles", &OptionRowHandlerList::FillStyles },
		{ "Groups", &OptionRowHandlerList::FillGroups },
		{ "Difficulties", &OptionRowHandlerList::FillDifficulties },
		{ "SongsInCurrentSongGroup", &OptionRowHandlerList::FillSongsInCurrentSongGroup },
	};
	// Kept out of the table because FillSteps takes a second argument, so its signature does not
	// fit FillFn.
	if( sParam.EqualsNoCase( "Steps" ) || sParam.EqualsNoCase( "StepsLocked" ) )
	{
		StartBuiltIn( defOut, sParam );
		FillSteps( defOut, sParam.EqualsNoCase( "StepsLocked" ) );
	}
	else
	{
		// Not a built-in name: the theme's list, read again on every load so
		// that a reload sees what is playable now.
		bool bBuiltIn = false;
		for( const auto &b: builtIns )
		{
			if( !sParam.EqualsNoCase( b.szName ) )
				continue;
			StartBuiltIn( defOut, sParam );
			( this->*b.pfn )( defOut );
			bBuiltIn = true;
			break;
		}
		if( !bBuiltIn )
			LoadThemeList( defOut, sParam );
	}
	if( defOut.choices.empty() )
	{
		OptionRowHandlerUtil::MakeEmptyRow( defOut, sParam );
		// Pairs one entry with the single empty choice, replacing nothing: import and export can
		// then treat this row like the others.
		m_aListEntries.assign( 1, GameCommand() );
	}
}

void OptionRowHandlerList::FillNoteSkins( OptionRowDefinition &defOut )
{
	defOut.name = "NoteSkins";
	std::vector<CStdString> vs;
	// Without a note skin manager the list stays empty and Load turns it into a disabled row.
	if( NOTESKIN )
		NOTESKIN->GetNoteSkinNames( vs );
	for( CStdString s: vs )
	{
		s.MakeUpper();
		GameCommand gc;
		gc.m_sModifiers = s;
		AddEntry( defOut, s, gc );
	}
}

// The cases are tried in order: editing, a course in course mode, no song, then the song's steps.
// The first one that applies fills the row alone.
void OptionRowHandlerList::FillSteps( OptionRowDefinition &defOut, bool bLocked )
{
	defOut.name = "Steps";
	defOut.bOneChoiceForAllPlayers = bLocked;
	if( GAMESTATE->m_bEditing )
	{
		// One blank entry keeps the list from being empty, so Load neither warns nor disables the
		// row.
		AddEntry( defOut, CStdString(), GameCommand() );
		return;
	}
	const Style *pStyle = GAMESTATE->GetCurrentStyle();
	const StepsType st = pStyle ? pStyle->m_StepsType : STEPS_TYPE_INVALID;
	Course *pCourse = GAMESTATE->m_pCurCourse.Get();
	Song *pSong = GAMESTATE->m_pCurSong.Get();
	if( GAMESTATE->IsCourseMode() && pCourse != nullptr )
	{
		// In course mode the preference replaces bLocked, so "Steps" may be shared and
		// "StepsLocked" may be separate.
		defOut.bOneChoiceForAllPlayers = PREFSMAN->m_bLockCourseDifficulties.Get();
		for( int cd = 0; cd < NUM_COURSE_DIFFICULTIES; ++cd )
		{
			Trail *pTrail = pCourse->GetTrail( st, (CourseDifficulty) cd );
			// Skipped difficulties leave no gap, so a choice's index is not its difficulty: trails
			// for difficulties 1 and 3 alone become choices 0 and 1.
			if( pTrail == nullptr )
				continue;
			GameCommand gc;
			gc.m_pTrail = pTrail;
			AddEntry( defOut, CourseDifficultyToThemedString( (CourseDifficulty) cd ) + ssprintf( " %d", pTrail->GetMeter() ), gc );
		}
		return;
	}
	// No song or course: one choice that does nothing.
	if( pSong == nullptr )
	{
		AddEntry( defOut, CStdString(), GameCommand() );
		return;
	}
	std::vector<Steps *> vSteps;
	pSong->GetSteps( vSteps, st );
	SongUtil::RemoveLockedSteps( pSong, vSteps );
	StepsUtil::SortStepsByDifficulty( vSteps );
	for( Steps *pSteps: vSteps )
	{
		// Difficulty and meter come from the original, while an edit is named by the listed steps'
		// own description. The command also carries the listed steps, not the original.
		const Steps *pSource = pSteps->GetOriginal();
		CStdString s = pSource->GetDifficulty() == DIFFICULTY_EDIT ? pSteps->GetDescription()
			: DifficultyToThemedString( pSource->GetDifficulty() );
		int iMeter = pSource->GetMeter();
		if( pSteps->GetDescription().Left( 5 ) == "DDR X" )
			iMeter = DifficultyMeter::ConvertDescriptionMeter( iMeter );
		s += ssprintf( " %d", iMeter );
		GameCommand gc;
		gc.m_pSteps = pSteps;
		gc.m_dc = pSource->GetDifficulty();
		AddEntry( defOut, s, gc );
	}
}

void OptionRowHandlerList::FillStyles( OptionRowDefinition &defOut )
{
	defOut.bOneChoiceForAllPlayers = true;
	defOut.name = "Style";
	std::vector<const Style *> vStyles;
	if( GAMESTATE->GetCurrentGame() )
		GameManager::GetStylesForGame( GAMESTATE->GetCurrentGame(), vStyles );
	for( const Style *pStyle: vStyles )
	{
		if( !pStyle->m_bUsedForGameplay )
			continue;
		GameCommand gc;
		gc.m_pStyle = pStyle;
		AddEntry( defOut, GameManager::StyleToThemedString( pStyle ), gc );
	}
	// Export applies the default before the choice, so the default needs a real style. The test
	// guards index 0 when there is no game or no style for gameplay.
	if( !m_aListEntries.empty() )
		m_Default.m_pStyle = m_aListEntries[0].m_pStyle;
}

void OptionRowHandlerList::FillGroups( OptionRowDefinition &defOut )
{
	defOut.bOneChoiceForAllPlayers = true;
	defOut.name = "Group";
	m_Default.m_sSongGroup = GROUP_ALL_MUSIC;
	std::vector<CStdString> vsGroups;
	if( SONGMAN )
		SONGMAN->GetSongGroupNames( vsGroups );
	// An empty library still offers "AllGroups".
	GameCommand all;
	all.m_sSongGroup = GROUP_ALL_MUSIC;
	// Being added first, this is choice 0 and the groups follow from 1; the row therefore has a
	// choice even when no group exists.
	AddEntry( defOut, "AllGroups", all );
	for( const CStdString &s: vsGroups )
	{
		GameCommand gc;
		gc.m_sSongGroup = s;
		AddEntry( defOut, s, gc );
	}
}

void OptionRowHandlerList::FillDifficulties( OptionRowDefinition &defOut )
{
	defOut.bOneChoiceForAllPlayers = true;
	defOut.name = "Difficulty";
	m_Default.m_dc = DIFFICULTY_INVALID;
	GameCommand all;
	all.m_dc = DIFFICULTY_INVALID;
	// Carries the same value as the default, so exporting this choice leaves the difficulty where
	// the default put it.
	AddEntry( defOut, "AllDifficulties", all );
	for( Difficulty dc: CommonMetrics::DIFFICULTIES_TO_SHOW.GetValue() )
	{
		GameCommand gc;
		gc.m_dc = dc;
		AddEntry( defOut, DifficultyToThemedString( dc ), gc );
	}
}

void OptionRowHandlerList::FillSongsInCurrentSongGroup( OptionRowDefinition &defOut )
{
	defOut.bOneChoiceForAllPlayers = true;
	defOut.name = "SongsInCurrentSongGroup";
	defOut.layoutType = LAYOUT_SHOW_ONE_IN_ROW;
	defOut.bExportOnChange = true;
	// Turns back on what StartBuiltIn turned off, so these titles may go through the theme's
	// translation.
	defOut.bAllowThemeItems = true;
	std::vector<Song *> vSongs;
	if( SONGMAN )
		SONGMAN->GetSongs( vSongs, GAMESTATE->m_sPreferredSongGroup );
	// Loading this row can change the game state: with no current song, the first song of the
	// preferred group becomes current.
	if( GAMESTATE->m_pCurSong.Get() == nullptr && !vSongs.empty() )
		GAMESTATE->m_pCurSong.Set( vSongs[0] );
	for( Song *pSong: vSongs )
	{
		GameCommand gc;
		gc.m_pSong = pSong;
		AddEntry( defOut, pSong->GetTranslitFullTitle(), gc );
	}
}

// Reads three kinds of metric for a row such as "Speed": "SpeedDefault" for the default command,
// "Speed" for the entry count and flags, and "Speed,1" onwards for the entries. A "Speed" metric
// of "3;together;showoneinrow" announces three entries, one choice for all players and one text
// shown at a time.
void OptionRowHandlerList::LoadThemeList( OptionRowDefinition &defOut, const CStdString &sName )
{
	Init();
	defOut.Init();
	m_bUseModNameForIcon = true;
	defOut.name = sName;
	m_sParam = sName;

	m_Default.Load( -1, ParseCommands( THEME->GetMetric( "ScreenOptionsMaster", sName + "Default" ) ) );

	Commands cmds = ParseCommands( THEME->GetMetric( "ScreenOptionsMaster", sName ) );
	if( cmds.v.empty() )
		RageFatalError( "Parse error in ScreenOptionsMaster::%s", sName.c_str() );

	defOut.bOneChoiceForAllPlayers = false;
	// Text that is not a number gives 0, so no entries are read from the theme.
	const int iNumEntries = atoi( cmds.v[0].GetArg( 0 ).s.c_str() );

	// Command 0 was the count, so flags start at 1. They are applied in order and a later one
	// wins: "selectmultiple;selectone" ends as SelectOne.
	for( unsigned c = 1; c < cmds.v.size(); ++c )
	{
		const Command &cmd = cmds.v[c];
		const CStdString sFlag = cmd.GetName();
		if( sFlag == "together" )
			defOut.bOneChoiceForAllPlayers = true;
		else if( sFlag == "selectmultiple" )
			defOut.selectType = SELECT_MULTIPLE;
		else if( sFlag == "selectone" )
			defOut.selectType = SELECT_ONE;
		else if( sFlag == "selectnone" )
			defOut.selectType = SELECT_NONE;
		else if( sFlag == "showoneinrow" )
			defOut.layoutType = LAYOUT_SHOW_ONE_IN_ROW;
		else if( sFlag == "reloadrowmessages" )
			m_vsReloadRowMessages.insert( m_vsReloadRowMessages.end(), cmd.m_vsArgs.begin() + 1, cmd.m_vsArgs.end() );
		else if( sFlag == "enabledforplayers" )
		{
			// Naming players replaces the default of both, so the flag without arguments disables
			// the row for everyone, and "enabledforplayers,2" leaves only PLAYER_2.
			defOut.enabledForPlayers.clear();
			for( unsigned a = 1; a < cmd.m_vsArgs.size(); ++a )
			{
				const CStdString &s = cmd.m_vsArgs[a];
				const int iPlayer = atoi( s.c_str() );
				// The length test rejects text such as "1x" or "01", which atoi would read as 1.
				if( s.size() != 1 || ( iPlayer != 1 && iPlayer != 2 ) )
				{
					LOG->Warn( "Row \"%s\": \"enabledforplayers\" player \"%s\" is not 1 or 2; skipped", sName.c_str(), s.c_str() );
					continue;
				}
				defOut.enabledForPlayers.insert( (PlayerNumber) ( iPlayer - 1 ) );
			}
		}
		else if( sFlag == "exportonchange" )
			defOut.bExportOnChange = true;
		else if( sFlag == "broadcastonexport" )
			m_vsBroadcastOnExport.insert( m_vsBroadcastOnExport.end(), cmd.m_vsArgs.begin() + 1, cmd.m_vsArgs.end() );
		else
			RageFatalError( "Unkown row flag \"%s\"", sFlag.c_str() );
	}

	for( int i = 0; i < iNumEntries; ++i )
	{
		GameCommand gc;
		gc.Load( 0, ParseCommands( THEME->GetMetric( "ScreenOptionsMaster", ssprintf( "%s,%i", sName.c_str(), i + 1 ) ) ) );
		// Only a list announced with a single entry may leave out the name; it then borrows the
		// row's.
		if( gc.m_sName.empty() && iNumEntries == 1 )
			gc.m_sName = sName;
		if( gc.m_sName.empty() )
			RageFatalError( "List \"%s\", col %i has no name", sName.c_str(), i );
		if( !gc.IsPlayable() )
		{
			LOG->Trace( "\"%s\" is not playable.", sName.c_str() );
			// A dropped entry shifts the later ones: if the second of three is not playable,
			// choice 1 comes from metric number 3.
			continue;
		}
		AddEntry( defOut, gc.m_sName, gc );
	}

	if( sName == "Speed" )
		AddProfileSpeeds( defOut );
}

// Moves the letter to the front in lower case and rounds multipliers to one decimal: "2x" becomes
// "x2.0", "1.33x" becomes "x1.3" and "C450" becomes "c450". Different multipliers can therefore
// share a display name while their commands keep the exact value.
CStdString OptionRowHandlerList::SpeedModDisplayName( const CStdString &sMod )
{
	static const Regex mult( "^[0-9]{1,2}(\\.[0-9]{1,2})?x$" ), constant( "^C[0-9]{1,4}$" ), maximum( "^M[0-9]{1,4}$" );
	if( mult.Compare( sMod ) )
	{
		float f = 1.0f;
		if( sscanf( sMod.c_str(), "%fx", &f ) != 1 )
			f = 1.0f;
		return ssprintf( "x%.1f", f );
	}
	if( constant.Compare( sMod ) || maximum.Compare( sMod ) )
	{
		const bool bConstant = sMod[0] == 'C';
		unsigned u = bConstant ? 300 : 600;
		if( sscanf( sMod.c_str(), bConstant ? "C%u" : "M%u", &u ) != 1 )
			u = bConstant ? 300 : 600;
		return ssprintf( bConstant ? "c%u" : "m%u", u );
	}
	// The profile loader admits no other form.
	FAIL_M( ssprintf( "Unexpected speed modifier \"%s\"", sMod.c_str() ) );
}

// The set drops speeds that several profiles have in common and orders the rest as text, so "10x"
// comes before "2x". The choices belong to the whole row, so one player's speeds are offered to
// the other as well.
void OptionRowHandlerList::AddProfileSpeeds( OptionRowDefinition &defOut )
{
	std::set<CStdString> setMods;
	if( PROFILEMAN )
	{
		const Profile *pMachine = PROFILEMAN->GetMachineProfile();
		setMods.insert( pMachine->m_sAdditionalSpeedMods.begin(), pMachine->m_sAdditionalSpeedMods.end() );
		for( int p = 0; p < NUM_PLAYERS; ++p )
		{
			if( !GAMESTATE->IsPlayerEnabled( (PlayerNumber) p ) )
				continue;
			const Profile *pProf = PROFILEMAN->GetProfile( (PlayerNumber) p );
			if( pProf )
				setMods.insert( pProf->m_sAdditionalSpeedMods.begin(), pProf->m_sAdditionalSpeedMods.end() );
		}
	}
	for( const CStdString &sMod: setMods )
	{
		const CStdString sName = SpeedModDisplayName( sMod );
		GameCommand gc;
		// For "1.5x" the command text is "mod,1.5x;name,x1.5": the exact modifier is applied and
		// the display name is shown.
		gc.Load( 0, ParseCommands( "mod," + sMod + ";name," + sName ) );
		if( !gc.IsPlayable() )
		{
			LOG->Trace( "Additional mod \"%s\" is not playable.", sMod.c_str() );
			continue;
		}
		AddEntry( defOut, sName, gc );
	}
}

// Writes into flag vectors that the caller must already have sized to the entries, as nothing here
// resizes them. Except in SelectMultiple rows, the last entry that describes the current state
// wins, because each match clears the earlier ones: if entries 1 and 3 match, only 3 stays set.
void OptionRowHandlerList::ImportOption( const OptionRowDefinition &def, const std::vector<PlayerNumber> &vpns,
	std::vector<bool> vbSelectedOut[NUM_PLAYERS] ) const
{
	for( PlayerNumber p: vpns )
	{
		std::vector<bool> &v = vbSelectedOut[p];
		int iFallback = -1;
		bool bUseFallback = true;
		for( unsigned i = 0; i < m_aListEntries.size(); ++i )
		{
			const GameCommand &gc = m_aListEntries[i];
			v[i] = false;
			if( gc.IsZero() )
			{
				// An entry that sets nothing cannot be matched against the state, so it is
				// remembered as the choice for when no other matches. With several such entries
				// the last is used.
				if( def.selectType != SELECT_MULTIPLE )
					iFallback = (int) i;
				continue;
			}
			const bool bDescribes = def.bOneChoiceForAllPlayers ? gc.DescribesCurrentModeForAllPlayers() : gc.DescribesCurrentMode( p );
			if( !bDescribes )
				continue;
			bUseFallback = false;
			if( def.selectType == SELECT_MULTIPLE )
				v[i] = true;
			else
				SelectExactlyOne( (int) i, v );
		}
		// Only SelectOne rows need a forced choice; the other types may end with no flag set.
		if( def.selectType == SELECT_ONE && bUseFallback )
		{
			if( iFallback == -1 )
			{
				const CStdString s = ssprintf( "No options in row \"%s\" were selected, and no fallback row found; selected entry 0", m_sParam.c_str() );
				LOG->Warn( "%s", s.c_str() );
				CHECKPOINT_M( s.c_str() );
				iFallback = 0;
			}
			SelectExactlyOne( iFallback, v );
		}
		VerifySelected( def.selectType, v, def.name );
	}
}

int OptionRowHandlerList::ExportOption( const OptionRowDefinition &def, const std::vector<PlayerNumber> &vpns,
	const std::vector<bool> vbSelected[NUM_PLAYERS] ) const
{
	for( PlayerNumber p: vpns )
	{
		// Applied before the choices so that it resets what an entry no longer selected had set,
		// and so that selected entries override it. In a SelectMultiple row they follow in list
		// order, so the later of two conflicting entries wins.
		m_Default.Apply( p );
		for( unsigned i = 0; i < m_aListEntries.size() && i < vbSelected[p].size(); ++i )
			if( vbSelected[p][i] )
				m_aListEntries[i].Apply( p );
	}
	// Sent once, after the loop over the players, so a listener finds the settings of all of them
	// applied.
	for( const CStdString &s: m_vsBroadcastOnExport )
		MESSAGEMAN->Broadcast( s );
	return 0;
}

// Theme lists give the entry's modifiers and built-in lists the choice text. The index is used
// unchecked, so a -1 for "no selection" must not reach this.
CStdString OptionRowHandlerList::GetIconText( const OptionRowDefinition &def, int iFirstSelection ) const
{
	return m_bUseModNameForIcon ? m_aListEntries[iFirstSelection].m_sModifiers : def.choices[iFirstSelection];
}
