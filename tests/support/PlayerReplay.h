#ifndef PLAYER_REPLAY_H
#define PLAYER_REPLAY_H

// A player judging a 120 BPM dance-single song (offset 0) over a fixture
// theme with every metric and element the player reads, on a test clock.
// The music is an exact line on that clock, fed to the game state every
// frame; presses are stamped with their own time in whole microseconds and
// handed to the player at the first frame at or after their stamp. Every
// judgment, row, message, screen message and meter or display call lands
// in one trace.

#include "core/global.h"
#include "../actors/ActorFileTestSupport.h"
#include "../sound/SoundOutputUtil.h"
#include "actors/FontManager.h"
#include "charts/GameManager.h"
#include "charts/NoteData.h"
#include "charts/TimingData.h"
#include "config/PrefsManager.h"
#include "core/RageTimer.h"
#include "core/RandomGenerator.h"
#include "core/RageUtil.h"
#include "gameplay/CombinedLifeMeter.h"
#include "gameplay/LifeMeter.h"
#include "gameplay/Player.h"
#include "gameplay/PlayerReplayer.h"
#include "gameplay/ScoreDisplay.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerStageStats.h"
#include "gamestate/PlayerState.h"
#include "gamestate/ProfileManager.h"
#include "gamestate/StatsManager.h"
#include "charts/Steps.h"
#include "gameplay/ReplayScript.h"
#include "songs/Song.h"
#include <cmath>
#include <fstream>
#include <sstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

namespace PlayerReplay
{
// A file of tests/data/gameplay/, and a golden of it without its "#" lines.
inline std::string ReadData( const std::string &sRel )
{
	std::ifstream f( std::string( TREVALION_TEST_DATA ) + "/gameplay/" + sRel, std::ios::binary );
	return std::string( std::istreambuf_iterator<char>( f ), {} );
}
inline std::vector<std::string> GoldenLines( const std::string &sRel )
{
	std::vector<std::string> v;
	const std::string s = ReadData( sRel );
	size_t iStart = 0;
	while( iStart < s.size() )
	{
		size_t iEnd = s.find( '\n', iStart );
		if( iEnd == std::string::npos )
			iEnd = s.size();
		if( iEnd > iStart && s[iStart] != '#' )
			v.push_back( s.substr( iStart, iEnd - iStart ) );
		iStart = iEnd + 1;
	}
	return v;
}

// One trace, clock and set of recorders with the engine's replayer.
inline std::vector<std::string> &Trace() { return PlayerReplayer::Trace(); }
inline void Add( const std::string &s ) { PlayerReplayer::Add( s ); }
inline int64_t &ClockUS() { return PlayerReplayer::ClockUS(); }
inline int64_t Now() { return PlayerReplayer::Now(); }
using RecordingLifeMeter = PlayerReplayer::RecordingLifeMeter;
using RecordingScoreDisplay = PlayerReplayer::RecordingScoreDisplay;
using MessageTrace = PlayerReplayer::MessageTrace;
inline std::vector<CStdString> PlayerMessageNames() { return PlayerReplayer::PlayerMessageNames(); }

struct Fixture: ActorFileFixture
{
	PrefsManager m_Prefs;
	SoundTest::ScopedSoundManager<> m_Sound; // sounds need one; no driver
	StatsManager m_Stats;
	ProfileManager m_Profiles;
	std::unique_ptr<GameState> m_pGS;
	Song m_Song;
	PlayerStageStats m_Pss;
	RecordingLifeMeter m_LifeMeter;
	RecordingScoreDisplay m_ScoreDisplay;
	std::unique_ptr<Player> m_pPlayer;
	std::unique_ptr<MessageTrace> m_pMessages;
	NoteData m_Chart;

	Fixture()
	{
		RageTimer::SetNowFn( &Now );
		ClockUS() = 1000000;
		Trace().clear();
		PREFSMAN = &m_Prefs;
		STATSMAN = &m_Stats;
		PROFILEMAN = &m_Profiles;
		FONT = new FontManager;
		WriteTheme();
		THEME->SwitchThemeAndLanguage( "replay", "english" );
		m_pGS.reset( new GameState );
		m_pGS->m_PlayMode = PLAY_MODE_REGULAR;
		m_pGS->m_pCurGame = GameManager::GetDefaultGame();
		m_Song.m_Timing.AddBPMSegment( BPMSegment( 0, 120 ) );
		m_Song.m_fMusicLengthSeconds = 60;
		GAMESTATE->m_pCurSong.Set( &m_Song );
		m_Chart.SetNumTracks( 4 );
		Player::SetPostScreenMessageFn( []( ScreenMessage sm ) { Add( ssprintf( "S %d", sm ) ); } );
	}
	~Fixture() override
	{
		m_pMessages.reset();
		m_pPlayer.reset();
		Player::SetPostScreenMessageFn( nullptr );
		m_pGS.reset();
		SAFE_DELETE( FONT );
		PREFSMAN = nullptr;
		STATSMAN = nullptr;
		PROFILEMAN = nullptr;
		RageTimer::SetNowFn( nullptr );
	}

	void WriteTheme()
	{
		PlayerReplayer::WriteTheme( "/Themes/replay/" );
		// Profiles keep Lua tables, serialised by the theme's own Serialize.
		std::ifstream serialize( TREVALION_SOURCE_DIR "/Themes/default/Scripts/Serialize.lua" );
		Write( "Themes/replay/Scripts/Serialize.lua", std::string( std::istreambuf_iterator<char>( serialize ), {} ) );
	}

	// One tap per (column, beat).
	void AddTap( int iCol, float fBeat, const TapNote &tn = TAP_ORIGINAL_TAP ) { m_Chart.SetTapNote( iCol, BeatToNoteRow( fBeat ), tn ); }

	// The player of one multiplayer slot (0 is P1's).
	void Start( bool bStats = true, int iSlot = 0 )
	{
		PlayerState &ps = *GAMESTATE->m_pPlayerState[iSlot];
		ps.m_mp = iSlot;
		ps.m_bAwake = true;
		m_pPlayer.reset( new Player );
		m_pPlayer->Init( "Player", &ps, bStats ? &m_Pss : nullptr, &m_LifeMeter, nullptr, &m_ScoreDisplay,
			nullptr, nullptr, nullptr, nullptr );
		m_pPlayer->Load( m_Chart );
		m_pMessages.reset( new MessageTrace( PlayerMessageNames() ) );
	}

	// The music reading at the current clock: an exact line from song
	// second 0 at clock t0 = 1 s.
	void FeedMusic() { PlayerReplayer::FeedMusic( m_Song.m_Timing ); }

	struct Press { double fSongSeconds; int iCol; };

	// Plays the presses at iHz frames per second; each goes in at the first
	// frame at or after its stamp.
	void Replay( const std::vector<Press> &presses, int iHz )
	{
		const float fRate = GAMESTATE->m_SongOptions.m_fMusicRate;
		size_t iNext = 0;
		for( int64_t k = 0; iNext < presses.size(); ++k )
		{
			const int64_t iFrameUS = 1000000 + (int64_t) llround( k * 1e6 / iHz );
			ClockUS() = iFrameUS;
			FeedMusic();
			while( iNext < presses.size() )
			{
				const int64_t iStampUS = 1000000 + llround( presses[iNext].fSongSeconds / fRate * 1e6 );
				if( iStampUS > iFrameUS )
					break;
				const RageTimer stamp( int( iStampUS / 1000000 ), int( iStampUS % 1000000 ) );
				m_pPlayer->StepFromInput( presses[iNext].iCol, stamp );
				++iNext;
			}
		}
	}

	const TapNote &Cell( int iCol, float fBeat ) const { return m_pPlayer->GetNoteData().GetTapNote( iCol, BeatToNoteRow( fBeat ) ); }
};

// The replay song read from its file, played through the input path by
// the engine's replayer; a second base after the fixture.
struct ReplayRun
{
	Song m_ReplaySong;
	NoteData m_ReplayChart;
	std::unique_ptr<PlayerReplayer> m_pReplayer;

	explicit ReplayRun( const Fixture &f ): m_Fixture( f )
	{
		f.Write( "Songs/replay/replay.jx", ReadData( "replay.jx" ) );
		EXPECT_TRUE( m_ReplaySong.LoadFromJXFile( "/Songs/replay/replay.jx" ) );
		const std::vector<Steps *> &v = m_ReplaySong.GetAllSteps();
		if( !v.empty() )
			v[0]->GetNoteData( m_ReplayChart );
		GAMESTATE->m_pCurSong.Set( &m_ReplaySong );
		m_pReplayer.reset( new PlayerReplayer );
	}
	ReplayRun( const ReplayRun & ) = delete;
	~ReplayRun()
	{
		m_pReplayer.reset();
		GAMESTATE->m_pCurSong.Set( nullptr );
	}
	std::vector<std::string> Play( const std::string &sScript, int iHz, PlayerStageStats *pPss,
		const std::function<void()> &fAfterFrame = nullptr )
	{
		return Play( m_ReplayChart, sScript, iHz, pPss, 0, fAfterFrame );
	}
	// The run starts from combo iCombo and lasts at least to song second
	// fUntilSeconds.
	std::vector<std::string> Play( const NoteData &nd, const std::string &sScript, int iHz, PlayerStageStats *pPss, int iCombo = 0,
		const std::function<void()> &fAfterFrame = nullptr, double fUntilSeconds = 0 )
	{
		ReplayScript script;
		CStdString sError;
		EXPECT_TRUE( script.Parse( sScript, sError ) ) << sError;
		*pPss = PlayerStageStats();
		pPss->iCurCombo = iCombo;
		m_pReplayer->Load( nd, pPss );
		Trace().clear();
		// The generator's draws are the run's own from the load on.
		g_RandomNumberGenerator.Seed( MACHINE_SEED );
		m_pReplayer->Run( script.m_Events, iHz, fAfterFrame, fUntilSeconds );
		return Trace();
	}

	// The runs nobody presses in, with their goldens from
	// scripts/make-replay-data: the same seed, the CPU at skill 2 with every
	// weight of the fixture's "Data/AI.ini" 1, to the run's last second.
	static constexpr int MACHINE_SEED = 46;
	static constexpr double MACHINE_UNTIL_SECONDS = 54;
	struct Machine { const char *szGolden; PlayerController pc; bool bDemonstration; };
	static const std::vector<Machine> &Machines()
	{
		static const std::vector<Machine> v = { { "autoplay.trace", PC_AUTOPLAY, false },
			{ "demonstration.trace", PC_AUTOPLAY, true }, { "cpu.trace", PC_CPU, false } };
		return v;
	}
	std::vector<std::string> PlayMachine( const Machine &m, int iHz, PlayerStageStats *pPss,
		const std::function<void()> &fAfterFrame = nullptr )
	{
		m_Fixture.Write( "Data/AI.ini", AllWeightsOne() );
		PlayerState &ps = *GAMESTATE->m_pPlayerState[0];
		ps.m_PlayerController = m.pc;
		ps.m_iCpuSkill = 2;
		GAMESTATE->m_bDemonstrationOrJukebox = m.bDemonstration;
		std::vector<std::string> v = Play( m_ReplayChart, "", iHz, pPss, 0, fAfterFrame, MACHINE_UNTIL_SECONDS );
		ps.m_PlayerController = PC_HUMAN;
		GAMESTATE->m_bDemonstrationOrJukebox = false;
		return v;
	}
	static std::string AllWeightsOne()
	{
		std::string s;
		for( int i = 0; i < 6; ++i )
		{
			s += ssprintf( "[Skill%d]\n", i );
			for( const char *k: { "Miss", "Boo", "Good", "Great", "Perfect", "Marvelous" } )
				s += ssprintf( "%sWeight=1\n", k );
		}
		return s;
	}

private:
	const Fixture &m_Fixture;
};
}

#endif
