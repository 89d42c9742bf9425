// A chart from the input played through the whole gameplay screen over the
// default theme: the input is a JX song file, its first single steps are
// played for 2000 frames of 1/120 s on autoplay, then for 2000 more by a
// human under a script of presses drawn from the input, with the lights
// manager on and the pads' lamps driven, then as a sixteen-pad stage whose
// slots the computer plays. Beyond not crashing, no assertion may be reached
// from chart data.
#include "FuzzFiles.h"
#include "FuzzTheme.h"
#include "actors/FontManager.h"
#include "arch/Dialog/Dialog.h"
#include "charts/GameManager.h"
#include "charts/Steps.h"
#include "charts/Style.h"
#include "config/PrefsManager.h"
#include "core/CommandLine.h"
#include "core/RandomGenerator.h"
#include "display/RageDisplay_Recording.h"
#include "display/RageTextureManager.h"
#include "engine/Screen.h"
#include "engine/ScreenManager.h"
#include "files/RageFileManager.h"
#include "input/LightsManager.h"
#include "gameplay/PlayerReplayer.h"
#include "gameplay/ReplayScript.h"
#include "gameplay/ScreenGameplay.h"
#include "gameplay/ScreenGameplayMultiplayer.h"
#include "gameplay/ScreenReplayer.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerState.h"
#include "gamestate/ProfileManager.h"
#include "gamestate/StatsManager.h"
#include "songs/Song.h"
#include "sound/RageSoundManager.h"
#include "themes/LuaManager.h"
#include "themes/MessageManager.h"
#include "themes/ThemeManager.h"
#include <memory>

namespace
{
// Where every stage of the fuzzer ends.
class ScreenFuzzDone: public Screen
{
public:
	explicit ScreenFuzzDone( const CStdString &sName ): Screen( sName ) {}
};
REGISTER_SCREEN_CLASS( ScreenFuzzDone );

struct World
{
	RageDisplay_Recording display;
	std::unique_ptr<GameState> pGS;

	World()
	{
		FuzzInitLog();
		const char *const argv[] = { "fuzz", "--metric=ScreenGameplay::NextScreen=ScreenFuzzDone",
			"--metric=ScreenGameplay::PrevScreen=ScreenFuzzDone", "--metric=ScreenFuzzDone::Class=ScreenFuzzDone",
			"--metric=ScreenGameplayMultiplayer::NextScreen=ScreenFuzzDone", "--metric=ScreenGameplayMultiplayer::PrevScreen=ScreenFuzzDone" };
		SetCommandlineArguments( 6, argv );
		FuzzStartTheme( display );
		PREFSMAN->m_bDebugLights.Set( true );
		LIGHTSMAN = new LightsManager( "" );
		ScreenGameplay::PADLAMPS().GetMode = [this]() { return iLampMode; };
		ScreenGameplay::PADLAMPS().SetMode = [this]( int i ) { iLampMode = i; };
		ScreenGameplay::PADLAMPS().SetLamp = []( int, int, int ) {};
	}
	int iLampMode = 0;
	// Every input starts a game of its own: the last one's statistics point
	// at a song that is gone.
	void NewGame()
	{
		FuzzNewSinglePlayerGame( pGS );
	}
};
World *g_pWorld = nullptr;

void PlayStage( Song &song, Steps *pSteps, PlayerController pc, const std::vector<ReplayEvent> &events, bool bLamps = false,
	bool bMultiplayer = false )
{
	PREFSMAN->m_bHBTConnected.Set( bLamps );
	g_pWorld->NewGame();
	PREFSMAN->m_iAutoPlay.Set( pc );
	STATSMAN->m_vPlayedStageStats.clear();
	GAMESTATE->m_pCurSong.Set( &song );
	GAMESTATE->m_pCurSteps[PLAYER_1].Set( pSteps );
	PlayerReplayer::ClockUS() = PlayerReplayer::START_US;
	{
		std::unique_ptr<ScreenManager> pScreens( new ScreenManager );
		ScreenReplayer replayer;
		SCREENMAN->SetNewScreen( bMultiplayer ? "ScreenGameplayMultiplayer" : "ScreenGameplay" );
		if( ScreenGameplayMultiplayer *pMulti = dynamic_cast<ScreenGameplayMultiplayer *>( SCREENMAN->GetTopScreen() ) )
			for( int i = 0; i < ScreenGameplayMultiplayer::NUM_SLOTS; ++i )
				pMulti->GetSlotState( i ).m_PlayerController = PC_CPU;
		replayer.Run( events, "ScreenFuzzDone", 2000 / 120.0f );
	}
	GAMESTATE->m_pCurSteps[PLAYER_1].Set( nullptr );
	GAMESTATE->m_pCurSong.Set( nullptr );
}
}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
	if( iSize > 20000 )
		return 0;
	if( g_pWorld == nullptr )
		g_pWorld = new World; // lives for the process: the managers outlast every input
	FuzzWriteFile( "/Songs/fuzz/fuzz.jx", std::string( (const char *) pData, iSize ) );
	Song song;
	if( !song.LoadFromJXFile( "/Songs/fuzz/fuzz.jx" ) )
		return 0;
	Steps *pSteps = nullptr;
	for( Steps *p: song.GetAllSteps() )
		if( pSteps == nullptr && p->m_StepsType == STEPS_TYPE_DANCE_SINGLE )
			pSteps = p;
	if( pSteps == nullptr )
		return 0;
	song.m_fMusicLengthSeconds = 20;
	song.ReCalculateRadarValuesAndLastBeat( 20 );

	// The script: presses and releases of the four columns over the 16 s,
	// drawn from the input's bytes.
	std::vector<ReplayEvent> events;
	for( size_t i = 0; i + 1 < iSize && events.size() < 400; i += 2 )
	{
		ReplayEvent ev;
		ev.fSongSeconds = -2 + ( pData[i] + 256 * ( pData[i + 1] & 0x3f ) ) / 16384.0 * 18;
		ev.iCol = pData[i + 1] >> 6;
		ev.bPress = ( pData[i] & 1 ) == 0;
		events.push_back( ev );
	}
	std::stable_sort( events.begin(), events.end(),
		[]( const ReplayEvent &a, const ReplayEvent &b ) { return a.fSongSeconds < b.fSongSeconds; } );

	g_RandomNumberGenerator.Seed( 1 );
	PlayStage( song, pSteps, PC_AUTOPLAY, {} );
	PlayStage( song, pSteps, PC_HUMAN, events, true );
	PlayStage( song, pSteps, PC_AUTOPLAY, {}, false, true );
	return 0;
}
