/*
 * Plays five theme sounds from the keyboard, with several copies of each at once if wanted. Each
 * entry keeps one loaded sound, whose stop mode the keys change, and a list of the copies started
 * from it. Input starts and stops copies, while Update refreshes the texts and deletes copies that
 * have finished. UpdateText builds an entry's whole text, so it must run after any change to the
 * selection, a stop mode or the copies.
 */
#include "core/global.h"
#include "arcade/ScreenTestSound.h"
#include "core/RageUtil.h"
#include <algorithm>
#include "engine/ScreenManager.h"
#include "files/RageFileHelpers.h"
#include "themes/ThemeManager.h"

REGISTER_SCREEN_CLASS( ScreenTestSound );

static const char *const g_szSoundFiles[ScreenTestSound::NUM_SOUNDS] = {
	"Themes/default/Sounds/_common menu music (loop).ogg",
	"Themes/default/Sounds/ScreenTitleMenu change.ogg",
	"Themes/default/Sounds/ScreenEvaluation try extra1.ogg",
	"Themes/default/Sounds/ScreenGameplay oni die.ogg",
	"Themes/default/Sounds/Common back.ogg",
};
// The x and y of each sound's text, in the order of the file table; the help text takes the free
// place at 450, 400.
static const float g_fTextPos[ScreenTestSound::NUM_SOUNDS][2] = { { 150, 100 }, { 450, 100 }, { 150, 250 }, { 450, 250 }, { 150, 400 } };

static const char *StopModeText( StopMode m )
{
	switch( m )
	{
	case StopMode::Stop: return "Stop when finished";
	case StopMode::Loop: return "Loop";
	case StopMode::Continue: return "Continue until stopped";
	default: return "Auto";
	}
}

// The file as named, or else the theme's sound of that name in any format
// (a theme that ships "X.wav" where "X.ogg" is asked for).
static CStdString FindSound( const CStdString &sPath )
{
	if( DoesFileExist( sPath ) )
		return sPath;
	const CStdString sElement = THEME->GetPathS( GetFileNameWithoutExtension( sPath ), true );
	// If the theme has no such sound either, the path is returned as it was asked for.
	return sElement.empty() ? sPath : sElement;
}

// Stops copies that are still playing before the members that own them are destroyed.
ScreenTestSound::~ScreenTestSound()
{
	for( TestSound &t: m_Sounds )
		for( auto &p: t.apCopies )
			p->StopPlaying();
}

void ScreenTestSound::Init()
{
	Screen::Init();
	const CStdString sFont = THEME->GetPathF( "Common normal" );
	m_textHelp.LoadFromFont( sFont );
	m_textHelp.SetXY( 450, 400 );
	m_textHelp.SetZoom( 0.5f );
	m_textHelp.SetText( "p  Play\ns  Stop\nl  Set looping\na  Set autostop\nc  Set continue" );
	AddChild( &m_textHelp );

	for( int i = 0; i < NUM_SOUNDS; ++i )
	{
		TestSound &t = m_Sounds[i];
		t.txt.LoadFromFont( sFont );
		t.txt.SetXY( g_fTextPos[i][0], g_fTextPos[i][1] );
		t.txt.SetZoom( 0.5f );
		AddChild( &t.txt );
		t.s.Load( FindSound( g_szSoundFiles[i] ) );
		// Each sound starts out playing once, with no looping, until a key changes its mode.
		RageSoundParams p;
		p.m_StopMode = StopMode::Stop;
		t.s.SetParams( p );
	}
	m_iSelected = 0;
	// A second loop, so that the texts are built once all sounds are loaded and the selection is
	// set.
	for( int i = 0; i < NUM_SOUNDS; ++i )
		UpdateText( i );
}

// Lists the position of each playing copy, such as "0.512, 1.204". Finished copies are skipped, as
// they can still be in the list until Update removes them.
void ScreenTestSound::UpdateText( int i )
{
	TestSound &t = m_Sounds[i];
	std::vector<CStdString> asPositions;
	for( const auto &p: t.apCopies )
		if( p->IsPlaying() )
			asPositions.push_back( ssprintf( "%.3f", p->GetPositionSeconds() ) );
	const CStdString sPositions = asPositions.empty() ? CStdString( "none playing" ) : JoinStrings( ", ", asPositions );
	t.txt.SetText( ssprintf( "%i: %s\n%s\n%s\n(%s)\n%s", i + 1, Basename( t.s.GetLoadedFilePath() ).c_str(),
		t.s.IsPlaying() ? "Playing" : "Stopped", StopModeText( t.s.GetParams().m_StopMode ),
		sPositions.c_str(), i == m_iSelected ? "^^^^^^" : "" ) );
}

void ScreenTestSound::Update( float fDeltaTime )
{
	Screen::Update( fDeltaTime );
	for( int i = 0; i < NUM_SOUNDS; ++i )
	{
		UpdateText( i );
		auto &v = m_Sounds[i].apCopies;
		// remove_if gathers the copies still playing at the front and erase destroys the rest.
		// Without this the list would grow with each press of "p".
		v.erase( std::remove_if( v.begin(), v.end(), []( const std::unique_ptr<RageSound> &p ) { return !p->IsPlaying(); } ), v.end() );
	}
}

void ScreenTestSound::Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI )
{
	if( type != IET_FIRST_PRESS || DeviceI.device != DEVICE_KEYBOARD )
		return;
	TestSound &sel = m_Sounds[m_iSelected];
	// Reads the parameters, changes the mode and writes them back, so the other settings survive.
	auto SetStopMode = [&sel]( StopMode m ) {
		RageSoundParams p = sel.s.GetParams();
		p.m_StopMode = m;
		sel.s.SetParams( p );
	};
	switch( DeviceI.button )
	{
	case '1': case '2': case '3': case '4': case '5':
		// Key "1" gives index 0 and "5" gives 4, which fits the five sounds.
		m_iSelected = DeviceI.button - '1';
		break;
	case 'p':
	{
		// Each press adds another copy, so a sound can overlap itself. Holding it by pointer keeps
		// a playing copy at the same address when the list grows.
		std::unique_ptr<RageSound> pCopy( new RageSound( sel.s ) );
		pCopy->StartPlaying();
		sel.apCopies.push_back( std::move( pCopy ) );
		break;
	}
	case 's':
		// Stops the copies of all five sounds, not just the selected one; the next Update deletes
		// them.
		for( TestSound &t: m_Sounds )
			for( auto &p: t.apCopies )
				p->StopPlaying();
		break;
	case 'a': SetStopMode( StopMode::Stop ); break;
	case 'l': SetStopMode( StopMode::Loop ); break;
	case 'c': SetStopMode( StopMode::Continue ); break;
	default: return;
	}
	// All texts are rebuilt, since a new selection also has to clear the marker under the old one.
	for( int i = 0; i < NUM_SOUNDS; ++i )
		UpdateText( i );
}
