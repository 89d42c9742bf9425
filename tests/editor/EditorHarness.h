#ifndef EDITOR_HARNESS_H
#define EDITOR_HARNESS_H

// The step editor over a song folder copied to a temporary folder: the
// engine of the menu harness, the song loaded as the library would load it,
// its chart opened in ScreenEdit, and keys pressed and held on the keyboard
// through the input filter, so the editor sees held modifiers. Menus the
// editor opens are answered through their real screens.

#include "core/global.h"
#include "../menus/MenuScreenHarness.h"
#include "charts/GameManager.h"
#include "charts/NoteData.h"
#include "charts/Steps.h"
#include "charts/Style.h"
#include "editor/ScreenEdit.h"
#include "engine/ScreenPrompt.h"
#include "files/RageFileManager.h"
#include "input/InputMapper.h"
#include "menus/ScreenMiniMenu.h"
#include "songs/Song.h"
#include <filesystem>
#include <memory>
#include <sstream>

class EditorHarness
{
public:
	explicit EditorHarness( int iEditMode = 2, const std::vector<std::string> &asMetrics = {}, const std::vector<std::string> &asPrefs = {} ):
		m_Menu( WithEditMode( iEditMode, asMetrics ), asPrefs )
	{
		// Play and record follow the harness's frames, not the wall clock.
		ScreenEdit::MusicFollowsFrames() = true;
	}
	~EditorHarness()
	{
		ScreenEdit::MusicFollowsFrames() = false;
		// The editor goes before the song it edits.
		SCREENMAN->SetNewScreen( "ScreenHarnessIdle" );
		m_Menu.Frames( 2 );
	}

	// A copy of a demo song ("Sunrise Walk"); sDriver "failwritedir" mounts
	// it where writes fail once FailingFileDriver's budget is spent.
	bool LoadDemo( const std::string &sName, const std::string &sDriver = "dir" )
	{
		std::filesystem::copy( DemoPath( sName ), m_SongDir.HostPath( sName ), std::filesystem::copy_options::recursive );
		return Load( sName, m_SongDir.HostPath( sName ), sDriver );
	}
	static std::filesystem::path DemoPath( const std::string &sName )
	{
		return std::filesystem::path( TREVALION_SOURCE_DIR ) / "Songs" / "Trevalion Demos" / sName;
	}
	// A song folder of the test's own, used in place.
	bool LoadFolder( const std::string &sHostPath ) { return Load( "Folder", sHostPath, "dir" ); }
	// The real path of a file of the loaded song's folder.
	std::string SongFile( const std::string &sName ) const { return m_sSongHostDir + "/" + sName; }
	// A song of the test's own: one file "song.jx".
	bool LoadJX( const std::string &sText )
	{
		m_SongDir.WriteFile( "Small/song.jx", sText );
		// Songs without music are not loaded: the demo's music stands in.
		std::filesystem::copy_file( std::filesystem::path( TREVALION_SOURCE_DIR ) / "Songs/Trevalion Demos/Sunrise Walk/sunrise-walk.ogg",
			m_SongDir.HostPath( "Small/music.ogg" ) );
		return Load( "Small", m_SongDir.HostPath( "Small" ), "dir" );
	}
	// A JX song at 120 BPM with dance-single charts; each chart is
	// "Difficulty:description:note rows" with 4th rows split by ','.
	static std::string SmallSong( const std::vector<std::string> &asCharts, const std::string &sExtra = "" )
	{
		std::string s = "#TITLE:Small;\n#MUSIC:music.ogg;\n#OFFSET:0;\n#BPMS:0=120;\n" + sExtra;
		for( const std::string &c: asCharts )
		{
			const size_t a = c.find( ':' ), b = c.find( ':', a + 1 );
			s += "#NOTES:\n dance-single:\n " + c.substr( a + 1, b - a - 1 ) + ":\n " + c.substr( 0, a ) + ":\n 3:\n 0,0,0,0,0,0,0,0,0,0,0:\n";
			std::string sRows = c.substr( b + 1 );
			for( char &ch: sRows )
				if( ch == ' ' )
					ch = '\n';
			s += sRows + "\n;\n";
		}
		return s;
	}

	// Opens the editor on the chart of the song, after the in transition.
	void Open( Difficulty dc, StepsType st = STEPS_TYPE_DANCE_SINGLE, int iFrames = 60 ) { OpenSong( m_pSong.get(), dc, st, iFrames ); }
	// The same for a song of the engine's own library.
	void OpenSong( Song *pSong, Difficulty dc, StepsType st = STEPS_TYPE_DANCE_SINGLE, int iFrames = 60 )
	{
		ASSERT_NE( pSong, nullptr );
		Steps *pSteps = nullptr;
		for( Steps *p: pSong->GetAllSteps() )
			if( pSteps == nullptr && p->m_StepsType == st && p->GetDifficulty() == dc )
				pSteps = p;
		ASSERT_NE( pSteps, nullptr );
		GAMESTATE->m_pCurStyle.Set( GameManager::GetEditorStyleForStepsType( st ) );
		GAMESTATE->m_pCurSong.Set( pSong );
		GAMESTATE->m_pCurSteps[PLAYER_1].Set( pSteps );
		GAMESTATE->m_fSongBeat = 0;
		m_Menu.Show( "ScreenEdit", iFrames, false );
		m_pEdit = m_Menu.TopAs<ScreenEdit>();
	}

	// The editor, also while a menu covers it.
	ScreenEdit *Edit() { return m_pEdit; }
	Song &GetSong() { return *m_pSong; }
	float Beat() const { return GAMESTATE->m_fSongBeat; }
	int Row() const { return BeatToNoteRow( GAMESTATE->m_fSongBeat ); }
	void SetBeat( float f ) { GAMESTATE->m_fSongBeat = f; }

	// A key held down (a first press) or let go (a release).
	void Hold( int iKey, bool bDown )
	{
		const DeviceInput di( DEVICE_KEYBOARD, iKey, bDown ? 1.0f : 0.0f, RageTimer() );
		INPUTFILTER->ButtonPressed( di, bDown );
		SCREENMAN->Input( di, bDown ? IET_FIRST_PRESS : IET_RELEASE, GameInput(), MenuInput(), StyleInput() );
	}
	// Pressed and let go; repeats are sent while the key stays down.
	void Tap( int iKey, InputEventType type = IET_FIRST_PRESS )
	{
		if( type != IET_FIRST_PRESS )
		{
			SCREENMAN->Input( DeviceInput( DEVICE_KEYBOARD, iKey, 1.0f ), type, GameInput(), MenuInput(), StyleInput() );
			return;
		}
		Hold( iKey, true );
		Hold( iKey, false );
	}
	// A key with modifiers held for it.
	void Chord( const std::vector<int> &aiMods, int iKey )
	{
		for( int m: aiMods )
			Hold( m, true );
		Tap( iKey );
		for( int m: aiMods )
			Hold( m, false );
	}
	// A key as the game loop delivers it: mapped to the game, menu and
	// style inputs of the current style (a column key steps).
	void Step( int iKey, bool bDown )
	{
		const DeviceInput di( DEVICE_KEYBOARD, iKey, bDown ? 1.0f : 0.0f, RageTimer() );
		INPUTFILTER->ButtonPressed( di, bDown );
		GameInput gi;
		MenuInput mi;
		StyleInput si;
		if( INPUTMAPPER->DeviceToGame( di, gi ) )
		{
			mi = INPUTMAPPER->GameToMenu( gi );
			si = INPUTMAPPER->GameToStyle( gi );
		}
		SCREENMAN->Input( di, bDown ? IET_FIRST_PRESS : IET_RELEASE, gi, mi, si );
	}
	// The keyboard key of player 1's column.
	static int ColumnKey( int iCol )
	{
		const GameInput gi = INPUTMAPPER->StyleToGame( StyleInput( PLAYER_1, iCol ) );
		for( int iSlot = 0; iSlot < InputMapper::NUM_GAME_TO_DEVICE_SLOTS; ++iSlot )
		{
			DeviceInput di;
			if( INPUTMAPPER->GameToDevice( gi, iSlot, di ) && di.device == DEVICE_KEYBOARD )
				return di.button;
		}
		ADD_FAILURE() << "no key for column " << iCol;
		return 0;
	}
	// Frames until the cursor (the song beat while the music runs) reaches
	// the beat; false when it does not within the limit.
	bool FramesUntilBeat( float fBeat, int iLimit = 3000 )
	{
		for( int i = 0; i < iLimit && GAMESTATE->m_fSongBeat < fBeat; ++i )
			m_Menu.Frames( 1 );
		return GAMESTATE->m_fSongBeat >= fBeat;
	}
	void Frames( int n ) { m_Menu.Frames( n ); }
	// Updates of whole seconds each (the autosave counts editing time).
	void Seconds( int n )
	{
		for( int i = 0; i < n; ++i )
			SCREENMAN->Update( 1.0f );
	}
	// Types the answer into the open text entry, in place of its initial
	// answer, and accepts it.
	void Type( const std::string &sAnswer )
	{
		m_Menu.Frames( 30 );
		Chord( { KB_LCTRL }, KB_BACK );
		for( char c: sAnswer )
			Tap( (unsigned char) c );
		Tap( KB_ENTER );
		m_Menu.Frames( 40 );
	}
	// Picks the answer of the open prompt and accepts it.
	void Answer( PromptAnswer a )
	{
		m_Menu.Frames( 30 );
		for( int i = 0; i < 3; ++i )
		{
			ScreenPrompt *p = m_Menu.TopAs<ScreenPrompt>();
			ASSERT_NE( p, nullptr ) << "no prompt is open";
			if( p->GetAnswer() == a )
				break;
			m_Menu.Press( PLAYER_1, p->GetAnswer() < a ? MENU_BUTTON_RIGHT : MENU_BUTTON_LEFT );
			m_Menu.Frames( 2 );
		}
		Menu( MENU_BUTTON_START );
	}
	// A menu button on the top screen (the mini menu), then time to close.
	void Menu( MenuButton mb, int iFrames = 40 )
	{
		m_Menu.Press( PLAYER_1, mb );
		// Back counts only once it repeats ("DelayedBack").
		if( mb == MENU_BUTTON_BACK )
			m_Menu.Press( PLAYER_1, mb, IET_SLOW_REPEAT );
		m_Menu.Frames( iFrames );
	}
	// Moves the mini menu's cursor down to the row of the code (disabled
	// rows are skipped by the menu) and accepts.
	void Choose( int iRowCode )
	{
		for( int i = 0; i < 40 && ScreenMiniMenu::s_iLastRowCode != iRowCode; ++i )
		{
			m_Menu.Press( PLAYER_1, MENU_BUTTON_DOWN );
			m_Menu.Frames( 2 );
		}
		ASSERT_EQ( ScreenMiniMenu::s_iLastRowCode, iRowCode );
		Menu( MENU_BUTTON_START );
	}

	// "row track kind [end]" per note, kinds tap, hold, roll, mine.
	static std::string Notes( const NoteData &nd )
	{
		std::ostringstream out;
		std::map<int, std::vector<std::string>> rows;
		for( int t = 0; t < nd.GetNumTracks(); ++t )
			for( auto it = nd.begin( t ); it != nd.end( t ); ++it )
			{
				const TapNote &tn = it->second;
				std::string s = std::to_string( it->first ) + " " + std::to_string( t ) + " ";
				switch( tn.type )
				{
				case TapNote::tap: s += "tap"; break;
				case TapNote::hold_head: s += ( tn.subType == TapNote::hold_head_roll ? "roll " : "hold " ) + std::to_string( it->first + tn.iDuration ); break;
				case TapNote::mine: s += "mine"; break;
				default: s += "other"; break;
				}
				rows[it->first].push_back( s );
			}
		for( auto &r: rows )
			for( const std::string &s: r.second )
				out << s << "\n";
		return out.str();
	}
	std::string Notes() { return Notes( Edit()->GetNoteData() ); }
	int SoundCount( const std::string &s )
	{
		int n = 0;
		for( const std::string &x: Edit()->GetSoundsPlayed() )
			n += x == s;
		return n;
	}
	size_t NumSounds() { return Edit()->GetSoundsPlayed().size(); }
	CStdString Message() const { return SCREENMAN->GetCurrentSystemMessage(); }
	MenuHarness &Harness() { return m_Menu; }
	CStdString Top() { return m_Menu.Top(); }

private:
	static std::vector<std::string> WithEditMode( int iEditMode, std::vector<std::string> v )
	{
		v.push_back( "Common::EditMode=" + std::to_string( iEditMode ) );
		v.push_back( "ScreenEdit::PrevScreen=ScreenHarnessIdle" );
		return v;
	}
	bool Load( const std::string &sName, const std::string &sHostPath, const std::string &sDriver )
	{
		const CStdString sDir = "/Songs/Editor/" + sName + "/";
		m_sSongHostDir = sHostPath;
		FILEMAN->Mount( sDriver, sHostPath, sDir );
		m_pSong.reset( new Song );
		return m_pSong->LoadFromSongDir( sDir );
	}

	// Destroyed in reverse: the engine (and its screens) before the song.
	TestDir m_SongDir;
	std::string m_sSongHostDir;
	std::unique_ptr<Song> m_pSong;
	ScreenEdit *m_pEdit = nullptr;
	MenuHarness m_Menu;
};

#endif
