/*
 * Runs screen transitions and sound actors on a sound driver that records calls instead of
 * playing, and catches messages for the top screen in a list. A transition is loaded, waits until
 * it is started, then runs with each update until its animation has no time left and sends its
 * message once. Sounds are checked by counting the driver's "start" and "pause" calls and by
 * asking the sound objects for their state.
 */
#include "core/global.h"
#include "ActorFileTestSupport.h"
#include "RecordingSoundDriver.h"
#include "../sound/SoundTestUtil.h"
#include "actors/ActorSound.h"
#include "actors/Transition.h"
#include "themes/ThemeManager.h"

namespace
{
// Global because the hook is a plain function pointer and can't carry the fixture with it.
std::vector<int> g_aSent;
void RecordTopScreenMessage( int sm ) { g_aSent.push_back( sm ); }

struct TransitionTest: ActorFileFixture
{
	ScopedRecordingSound m_Sound;
	TransitionTest()
	{
		// The list outlives each test, so messages from an earlier one must go first.
		g_aSent.clear();
		ThemeManager::SetSendMessageToTopScreenHook( &RecordTopScreenMessage );
	}
	// Takes the hook out again, so that later tests don't write into this list.
	~TransitionTest() override { ThemeManager::SetSendMessageToTopScreenHook( nullptr ); }
	void WriteWav( const std::string &sPath ) const
	{
		// 4410 frames at 44100 Hz make 0.1 s, with two samples to a frame for stereo.
		Write( sPath, SoundTest::MakeWav16( 44100, 2, std::vector<int16_t>( 4410 * 2, 1000 ) ) );
	}
	// The update (from 1) in which the message went out, or 0.
	int UpdatesUntilSent( Transition &t, int iMax )
	{
		// Stops at the first message. The list must be empty beforehand, or an old message would
		// make the result 1.
		for( int i = 1; i <= iMax; ++i )
		{
			Step( t );
			if( !g_aSent.empty() )
				return i;
		}
		return 0;
	}
};
}

TEST_F( TransitionTest, SendsItsMessageWhenTheAnimationRunsOut )
{
	// An empty file gives a length of zero, so the very first update finishes the transition.
	Write( "t0/BGAnimation.ini", "" );
	Transition t0;
	t0.Load( "/t0" );
	t0.StartTransitioning( 42 );
	EXPECT_EQ( UpdatesUntilSent( t0, 5 ), 1 );
	EXPECT_EQ( g_aSent, std::vector<int>( { 42 } ) );
	EXPECT_TRUE( t0.IsFinished() );

	g_aSent.clear();
	Write( "t2/BGAnimation.ini", "[BGAnimation]\nLengthSeconds=2\n" );
	Transition t2;
	t2.Load( "/t2" );
	EXPECT_EQ( t2.GetLengthSeconds(), 2 );
	// Waiting: nothing runs, nothing is drawn, no time is left.
	Step( t2, 10 );
	EXPECT_TRUE( t2.IsWaiting() );
	EXPECT_EQ( t2.GetTweenTimeLeft(), 0 );
	// The animation inside still has its full 2 s; only the transition reports 0 while it waits.
	EXPECT_EQ( t2.GetAnimation()->GetTweenTimeLeft(), 2 );
	t2.StartTransitioning( 7 );
	t2.StartTransitioning( 8 ); // ignored
	EXPECT_EQ( t2.GetTweenTimeLeft(), 2 );
	EXPECT_EQ( UpdatesUntilSent( t2, 100 ), 33 ); // the first after 2 s
	EXPECT_EQ( g_aSent, std::vector<int>( { 7 } ) );
	Step( t2, 5 );
	EXPECT_EQ( g_aSent.size(), 1u ) << "exactly once";
}

TEST_F( TransitionTest, PlaysOneSoundAtTheFirstStartOnly )
{
	Write( "snd/BGAnimation.ini", "[Layer1]\nType=1\nFile=none.png\n" );
	WriteWav( "snd/whoosh1.wav" );
	WriteWav( "snd/whoosh2.wav" );
	Transition t;
	t.Load( "/snd" );
	EXPECT_EQ( t.GetNumSounds(), 2 );
	EXPECT_EQ( m_Sound->Count( "start" ), 0 );
	t.StartTransitioning( 1 );
	Step( t );
	// The folder holds two sounds, and a start plays just one of them.
	EXPECT_EQ( m_Sound->Count( "start" ), 1 );
	EXPECT_TRUE( t.IsFinished() );

	// Goes back to waiting so that the transition can run again, but doesn't make the sound ready
	// for another start.
	t.InitState();
	EXPECT_TRUE( t.IsWaiting() );
	t.StartTransitioning( 2 );
	EXPECT_TRUE( t.IsTransitioning() );
	Step( t );
	EXPECT_TRUE( t.IsFinished() );
	EXPECT_EQ( m_Sound->Count( "start" ), 1 ) << "no sound the second time";

	// A "Sound" key names the file; an XML file names it in its root.
	WriteWav( "other/boom.wav" );
	// The two sounds still lie in the folder, but the key takes their place. Its path is relative
	// to the ini's folder and may use backslashes.
	Write( "snd/BGAnimation.ini", "[BGAnimation]\nSound=..\\other\\boom.wav\n" );
	Transition tKey;
	tKey.Load( "/snd" );
	EXPECT_EQ( tKey.GetNumSounds(), 1 );
	Write( "x/t.xml", "<Actor Sound='../other/boom.wav' OnCommand='sleep,1'/>" );
	Transition tXml;
	tXml.Load( "/x/t.xml" );
	EXPECT_EQ( tXml.GetNumSounds(), 1 );
	// The length comes from the tweens of the root's OnCommand.
	EXPECT_EQ( tXml.GetLengthSeconds(), 1 );
}

TEST_F( TransitionTest, ActorSoundsLoadPlayPauseAndCopy )
{
	WriteWav( "s/beep.wav" );
	struct { const char *szAttrs; bool bLoaded; } aCases[] = {
		{ "File='beep.wav'", true },
		{ "File='beep.wav' Precache='0'", true },
		{ "", false },
	};
	for( const auto &c: aCases )
	{
		auto p = MakeXml( "s/a.xml", std::string( "<Sound " ) + c.szAttrs + "/>" );
		ActorSound *pSound = dynamic_cast<ActorSound *>( p.get() );
		ASSERT_TRUE( pSound ) << c.szAttrs;
		EXPECT_EQ( pSound->GetSound().IsLoaded(), c.bLoaded ) << c.szAttrs;
		// Without the attribute the sound is read into memory; Precache='0' makes it stream from
		// disk.
		if( c.bLoaded )
			EXPECT_EQ( pSound->GetSound().IsStreamingFromDisk(), std::string( c.szAttrs ).find( "Precache" ) != std::string::npos ) << c.szAttrs;
	}

	// Each command once, "Init" once and after the sound was loaded.
	Eval( "inits = 0" );
	// The start in InitCommand only works if the file was loaded before the command ran.
	auto p = MakeXml( "s/b.xml", "<Sound File='beep.wav' InitCommand='%function(self) inits = inits + 1; self:start() end' OnCommand='%function(self) self:pause(true) end'/>" );
	EXPECT_EQ( Eval( "return inits" ), "1" );
	EXPECT_EQ( m_Sound->Count( "start" ), 1 );
	EXPECT_TRUE( SystemMessages().empty() );
	ActorSound &snd = static_cast<ActorSound &>( *p );
	const bool bAnimating = snd.IsAnimating();
	snd.PlayCommand( "On" );
	EXPECT_TRUE( snd.GetSound().IsPaused() );
	// Pausing acts on the sound and leaves the actor's own animation flag alone.
	EXPECT_EQ( snd.IsAnimating(), bAnimating );
	EXPECT_EQ( m_Sound->Count( "pause" ), 1 );

	// A copy plays on its own.
	std::unique_ptr<Actor> pCopy( snd.Copy() );
	ActorSound &copy = static_cast<ActorSound &>( *pCopy );
	// The copy has a sound object of its own, so playing or stopping it doesn't touch the paused
	// original.
	EXPECT_NE( copy.GetSound().GetID(), snd.GetSound().GetID() );
	copy.Play();
	EXPECT_TRUE( copy.GetSound().IsPlaying() );
	EXPECT_TRUE( snd.GetSound().IsPaused() );
	EvalOn( copy, "a:stop()" );
	EXPECT_FALSE( copy.GetSound().IsPlaying() );
	EXPECT_EQ( EvalOn( copy, "return tostring(a:get() ~= nil)" ), "true" );

	// A sound file handed to the maker.
	auto pFile = Make( "/s/beep.wav" );
	// The maker picks the actor type from the file. The cast is tested first, so a null result
	// fails the check without being used.
	EXPECT_TRUE( dynamic_cast<ActorSound *>( pFile.get() ) && static_cast<ActorSound &>( *pFile ).GetSound().IsLoaded() );
}
