/*
 * Checks the message bus with subscribers that record what they hear. Messages come from C++ and
 * from Lua, and also from NotifyingValue and Preference, which broadcast when they are set.
 * Subscribers are registered by pointer, so each test unsubscribes its recorders before they go
 * away.
 */
#include "core/global.h"
#include "LuaTestSupport.h"
#include "themes/MessageManager.h"
#include "themes/NotifyingValue.h"
#include "config/Preference.h"
#include <algorithm>
#include <gtest/gtest.h>
#include <functional>

namespace
{
// Keeps the messages in order of arrival. The name is stored before the hook runs, so a message is
// on record whatever the hook does.
struct Recorder: IMessageSubscriber
{
	std::vector<CStdString> asGot;
	std::function<void()> onMessage;
	void HandleMessage( const CStdString &s ) override { asGot.push_back( s ); if( onMessage ) onMessage(); }
};
}

struct MessageManagerTest: LuaFixture, testing::Test
{
	// The Lua manager sits in the base class, so it is built before the bus and destroyed after
	// it.
	std::unique_ptr<MessageManager> m_pMessages{ new MessageManager };
};

TEST_F( MessageManagerTest, SubscriptionsWarnAndDeliverOnce )
{
	Recorder a, b;
	MESSAGEMAN->Subscribe( &a, "Foo" );
	// The repeat is logged and otherwise ignored: the broadcast below reaches the subscriber once,
	// not twice.
	MESSAGEMAN->Subscribe( &a, "Foo" );
	EXPECT_EQ( m_Log.Count( "Trying to subscribe twice to the message 'Foo'!" ), 1 );
	// A built-in message is sent under its name, so subscribers receive text for both kinds.
	MESSAGEMAN->Subscribe( &b, Message_CurrentSongChanged );
	MESSAGEMAN->Broadcast( "Foo" );
	MESSAGEMAN->Broadcast( Message_CurrentSongChanged );
	EXPECT_EQ( a.asGot, std::vector<CStdString>{ "Foo" } );
	EXPECT_EQ( b.asGot, std::vector<CStdString>{ "CurrentSongChanged" } );

	MESSAGEMAN->Unsubscribe( &a, "Bar" );
	EXPECT_TRUE( m_Log.Has( "Trying to unsubscribe an unknown subscriber from message 'Bar'!" ) );
	MESSAGEMAN->Broadcast( "" );
	EXPECT_TRUE( m_Log.Has( "Tried to broadcast an empty message!" ) );
	EXPECT_EQ( MessageToString( MESSAGE_INVALID ), "" );
	EXPECT_EQ( MessageToString( Message_LinkedMenuChange ), "LinkedMenuChange" );
	MESSAGEMAN->Unsubscribe( &a, "Foo" );
	MESSAGEMAN->Unsubscribe( &b, Message_CurrentSongChanged );
}

TEST_F( MessageManagerTest, NotifyingValuesAndLuaBroadcast )
{
	Recorder r;
	MESSAGEMAN->Subscribe( &r, Message_CurrentStyleChanged );
	MESSAGEMAN->Subscribe( &r, "ThemeOwn" );
	NotifyingValue<int> v( Message_CurrentStyleChanged, 3 );
	v.Set( 3 );
	v.Set( 3 );
	// Set broadcasts even if the value stays the same, so two calls with 3 give two messages. The
	// constructor sends none.
	EXPECT_EQ( r.asGot.size(), 2u );

	LUA->ResetState(); // publishes MESSAGEMAN
	EXPECT_EQ( Eval( "MESSAGEMAN:Broadcast('ThemeOwn') return true" ), "true" );
	EXPECT_EQ( r.asGot.back(), "ThemeOwn" );
	// The message name is missing, so the call must fail. The outer parentheses cut pcall's
	// results down to the first.
	EXPECT_EQ( Eval( "return (pcall(MESSAGEMAN.Broadcast, MESSAGEMAN))" ), "false" );
	MESSAGEMAN->Unsubscribe( &r, Message_CurrentStyleChanged );
	MESSAGEMAN->Unsubscribe( &r, "ThemeOwn" );
}

// A handler that unsubscribes and deletes a later subscriber: the deleted
// one is skipped, the others still hear the message.
TEST_F( MessageManagerTest, DeliveryToleratesChangesMidBroadcast )
{
	std::vector<Recorder *> apSubs;
	for( int i = 0; i < 4; ++i )
	{
		apSubs.push_back( new Recorder );
		MESSAGEMAN->Subscribe( apSubs.back(), "Boom" );
	}
	std::sort( apSubs.begin(), apSubs.end() ); // delivery order
	// Sorted this way, the victim comes after the subscriber that deletes it and before one that
	// must still be reached.
	Recorder *pVictim = apSubs[2];
	apSubs[0]->onMessage = [&] {
		// The victim can be deleted only once, so a further message finds nothing to do.
		if( pVictim == nullptr )
			return;
		MESSAGEMAN->Unsubscribe( pVictim, "Boom" );
		delete pVictim;
		pVictim = nullptr;
		// The cleanup loop at the end skips null entries and so does not delete the victim again.
		apSubs[2] = nullptr;
	};
	MESSAGEMAN->Broadcast( "Boom" );
	EXPECT_EQ( apSubs[1]->asGot.size(), 1u );
	EXPECT_EQ( apSubs[3]->asGot.size(), 1u );
	for( Recorder *p: apSubs )
		if( p )
		{
			MESSAGEMAN->Unsubscribe( p, "Boom" );
			delete p;
		}
}

TEST_F( MessageManagerTest, PreferenceChangesReachTheBus )
{
	Recorder r;
	MESSAGEMAN->Subscribe( &r, "TestPrefChanged" );
	// The message is the preference's name with "Changed" added. Building it with 1 sends nothing;
	// only Set does.
	Preference<int> pref( "TestPref", 1 );
	pref.Set( 2 );
	EXPECT_EQ( r.asGot, std::vector<CStdString>{ "TestPrefChanged" } );
	MESSAGEMAN->Unsubscribe( &r, "TestPrefChanged" );
}
