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
#include "core/RageUtil.h"
#include "gameplay/CombinedLifeMeter.h"
#include "gameplay/LifeMeter.h"
#include "gameplay/Player.h"
#include "gameplay/ScoreDisplay.h"
#include "gamestate/GameState.h"
#include "gamestate/PlayerStageStats.h"
#include "gamestate/ProfileManager.h"
#include "gamestate/StatsManager.h"
#include "songs/Song.h"
#include <cmath>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

namespace PlayerReplay
{
inline std::vector<std::string> &Trace()
{
	static std::vector<std::string> v;
	return v;
}
inline void Add( const std::string &s ) { Trace().push_back( s ); }

inline int64_t &ClockUS()
{
	static int64_t i = 1000000;
	return i;
}
inline int64_t Now() { return ClockUS(); }

class RecordingLifeMeter: public LifeMeter
{
public:
	void ChangeLife( HoldNoteScore hns, TapNoteScore tns ) override { Add( ssprintf( "L ChangeLife %d %d", hns, tns ) ); }
	void ChangeLife( TapNoteScore tns ) override { Add( ssprintf( "L ChangeLife %d", tns ) ); }
	void OnDancePointsChange() override { Add( "L OnDancePointsChange" ); }
	bool IsInDanger() const override { return false; }
	bool IsHot() const override { return false; }
	bool IsFailing() const override { return false; }
	float GetLife() const override { return 0.5f; }
	void SetLife( float ) override {}
	void UpdateNonstopLifebar( int, int, int ) override {}
	void ForceFail() override {}
};

class RecordingScoreDisplay: public ScoreDisplay
{
public:
	void SetScore( int iScore ) override { Add( ssprintf( "D SetScore %d", iScore ) ); }
	void OnJudgment( HoldNoteScore hns, TapNoteScore tns ) override { Add( ssprintf( "D OnJudgment %d %d", hns, tns ) ); }
	void OnJudgment( TapNoteScore tns ) override { Add( ssprintf( "D OnJudgment %d", tns ) ); }
};

// Every message whose name the player may broadcast.
class MessageTrace: public IMessageSubscriber
{
public:
	explicit MessageTrace( const std::vector<CStdString> &as ): m_as( as )
	{
		for( const CStdString &s: m_as )
			MESSAGEMAN->Subscribe( this, s );
	}
	~MessageTrace() override
	{
		for( const CStdString &s: m_as )
			MESSAGEMAN->Unsubscribe( this, s );
	}
	void HandleMessage( const CStdString &s ) override { Add( "M " + s ); }
private:
	std::vector<CStdString> m_as;
};

inline std::vector<CStdString> PlayerMessageNames()
{
	std::vector<CStdString> v = { "StepP1" };
	for( int w = 1; w <= 8; ++w )
	{
		for( const char *s: { "Fk_P1_W%d_Early", "Fk_P1_W%d_Late", "Fk_P1_W%d", "Fk_P1_Complete_W%d" } )
			v.push_back( ssprintf( s, w ) );
		for( int c = 0; c < 4; ++c )
			v.push_back( ssprintf( "Fk_P1_%d_W%d", c, w ) );
	}
	return v;
}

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
		std::string s = "[Common]\nColorP1=1,1,1,1\nColorP2=1,1,1,1\n[Player]\n";
		for( const char *k: { "ReceptorArrowsYStandard=-125", "ReceptorArrowsYReverse=145", "JudgmentY=-30",
			"JudgmentYReverse=30", "JudgmentCenteredAddY=0", "JudgmentCenteredAddYReverse=0", "ComboY=30",
			"ComboYReverse=-30", "ComboCenteredAddY=0", "ComboCenteredAddYReverse=0", "AttackDisplayY=0",
			"AttackDisplayYReverse=0", "HoldJudgmentYStandard=-90", "HoldJudgmentYReverse=90",
			"BrightGhostComboThreshold=100", "TapJudgmentsUnderField=0", "HoldJudgmentsUnderField=0",
			"StartDrawingAtPixels=-200", "StopDrawingAtPixels=400", "MaxProTimingError=1000",
			"ComboOnCommand=", "JudgmentOnCommand=" } )
			s += std::string( k ) + "\n";
		for( const char *w: { "Judgment", "Combo", "AttackDisplay" } )
			s += ssprintf( "%sXOffsetBothSides=0\n%sXOffsetOneSideP1=0\n%sXOffsetOneSideP2=0\n", w, w, w );
		s += "[Judgment]\n";
		for( const char *j: { "Marvelous", "Perfect", "Great", "Good", "Boo", "Miss" } )
			s += ssprintf( "%sCommand=\n%sOddCommand=\n%sEvenCommand=\n", j, j, j );
		s += "[HoldJudgment]\nOKCommand=\nNGCommand=\nOKOddCommand=\nNGOddCommand=\nOKEvenCommand=\nNGEvenCommand=\n";
		s += "[Combo]\nShowComboAt=4\nLabelX=0\nLabelY=0\nLabelOnCommand=\nNumberX=0\nNumberY=0\nNumberOnCommand=\n"
			"NumberMinZoom=1\nNumberMaxZoom=2\nNumberMaxZoomAt=1000\nPulseCommand=\nFullComboGreatsCommand=\n"
			"FullComboPerfectsCommand=\nFullComboMarvelousesCommand=\nFullComboBrokenCommand=\nMissComboCommand=\nShowMissCombo=1\n";
		s += "[AttackDisplay]\n1.5xP1OnCommand=\n";
		Write( "Themes/replay/metrics.ini", s );
		// Profiles keep Lua tables, serialised by the theme's own Serialize.
		std::ifstream serialize( TREVALION_SOURCE_DIR "/Themes/default/Scripts/Serialize.lua" );
		Write( "Themes/replay/Scripts/Serialize.lua", std::string( std::istreambuf_iterator<char>( serialize ), {} ) );
		WriteImage( "Themes/replay/Graphics/Judgment label 2x6.png", 64, 96 );
		WriteImage( "Themes/replay/Graphics/Judgment BeginnerLabel 2x6.png", 64, 96 );
		WriteImage( "Themes/replay/Graphics/HoldJudgment label 1x2.png", 32, 32 );
		for( const char *g: { "100milestone", "1000milestone", "label", "misses" } )
			WriteImage( ssprintf( "Themes/replay/Graphics/Combo %s.png", g ), 8, 8 );
		// Silent sounds: a file that does not decode plays nothing.
		for( const char *snd: { "mine", "course attack launch", "course attack ending", "battle attack launch", "battle attack ending" } )
			Write( ssprintf( "Themes/replay/Sounds/Player %s.wav", snd ), "" );
		WriteImage( "Themes/replay/Graphics/AttackDisplay attack 1_5x.png", 8, 8 );
		Write( "Themes/replay/Fonts/Combo numbers.ini", "[common]\nDefaultWidth=10\n[main]\nLine 0=0123456789\nMAP U+F8FF=0\n" );
		WriteImage( "Themes/replay/Fonts/Combo numbers 10x1.png", 160, 16 );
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
	void FeedMusic()
	{
		const float fRate = GAMESTATE->m_SongOptions.m_fMusicRate;
		const double fSeconds = ( ClockUS() - 1000000 ) / 1e6 * fRate;
		const RageTimer now( int( ClockUS() / 1000000 ), int( ClockUS() % 1000000 ) );
		GAMESTATE->UpdateSongPosition( (float) fSeconds, m_Song.m_Timing, now, fSeconds, now );
	}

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
}

#endif
