/*
 * Carries named messages from whoever announces them to the subscribers registered under that
 * name. Enum messages are turned into their text first, so engine code, preference changes and Lua
 * scripts share one map keyed by string. Broadcast calls the handlers directly and returns when
 * the last one has finished, so a handler may itself subscribe, unsubscribe or broadcast.
 */
#include "core/global.h"
#include "themes/MessageManager.h"
#include "themes/LuaBinding.h"
#include "config/Preference.h"
#include "core/RageLog.h"
#include <vector>

MessageManager *MESSAGEMAN = nullptr;

static const char *const MessageNames[] = {
	"CurrentStyleChanged", "CurrentSongChanged", "CurrentStepsP1Changed", "CurrentStepsP2Changed",
	"CurrentCourseChanged", "CurrentTrailP1Changed", "CurrentTrailP2Changed", "EditStepsTypeChanged",
	"EditSourceStepsChanged", "EditSourceStepsTypeChanged", "EditPreferredDifficutyP1Changed",
	"EditPreferredDifficutyP2Changed", "EditPreferredCourseDifficutyP1Changed",
	"EditPreferredCourseDifficutyP2Changed", "GoalCompleteP1", "GoalCompleteP2", "NoteCrossed",
	"NoteWillCrossIn500Ms", "NoteWillCrossIn1000Ms", "NoteWillCrossIn1500Ms", "NoteWillCrossIn1Beat",
	"NoteWillCrossIn2Beats", "NoteWillCrossIn3Beats", "CardReadyP1", "CardReadyP2", "CardRemovedP1",
	"CardRemovedP2", "BeatCrossed", "MenuUpP1", "MenuUpP2", "MenuDownP1", "MenuDownP2", "MenuLeftP1",
	"MenuLeftP2", "MenuRightP1", "MenuRightP2", "MadeChoiceP1", "MadeChoiceP2", "CoinInserted",
	"SideJoinedP1", "SideJoinedP2", "PlayersFinalized", "AssistTickChanged", "AutosyncChanged",
	"OptionsListQuickChangeUpP1", "OptionsListQuickChangeUpP2", "OptionsListQuickChangeDownP1",
	"OptionsListQuickChangeDownP2", "OptionsListQuickChangeLeftP1", "OptionsListQuickChangeLeftP2",
	"OptionsListQuickChangeRightP1", "OptionsListQuickChangeRightP2", "OptionsListLeftP1",
	"OptionsListLeftP2", "OptionsListRightP1", "OptionsListRightP2", "OptionsListPopP1",
	"OptionsListPopP2", "OptionsListPushP1", "OptionsListPushP2", "OptionsListResetP1",
	"OptionsListResetP2", "OptionsListStartP1", "OptionsListStartP2", "OptionsListOpenedP1",
	"OptionsListOpenedP2", "OptionsListClosedP1", "OptionsListClosedP2", "LinkedMenuChange",
};
// Checks the count only: the names must also stand in the order of the Message enum, which indexes
// this table.
static_assert( sizeof(MessageNames) / sizeof(MessageNames[0]) == NUM_MESSAGES, "one name per message" );

CStdString MessageToString( Message m )
{
	// MESSAGE_INVALID is NUM_MESSAGES + 1, so it has to be let through before the range check,
	// which would stop on it.
	if( m == MESSAGE_INVALID )
		return CStdString();
	ASSERT_M( m >= 0 && m < NUM_MESSAGES, "x < NUM_MESSAGES" );
	return MessageNames[m];
}

static void PreferenceChanged( const CStdString &sMessage )
{
	if( MESSAGEMAN )
		MESSAGEMAN->Broadcast( sMessage );
}

MessageManager::MessageManager()
{
	MESSAGEMAN = this;
	SetPreferenceChangedHook( PreferenceChanged );
}

MessageManager::~MessageManager()
{
	SetPreferenceChangedHook( nullptr );
	// Clears the global only if it still points here, so that destroying an older manager leaves a
	// newer one in place.
	if( MESSAGEMAN == this )
		MESSAGEMAN = nullptr;
}

void MessageManager::Subscribe( IMessageSubscriber *pSubscriber, const CStdString &sMessage )
{
	// The set holds a subscriber once per message, so a second Subscribe only warns, and a single
	// Unsubscribe then ends delivery.
	if( !m_MessageToSubscribers[sMessage].insert( pSubscriber ).second )
		LOG->Warn( "Trying to subscribe twice to the message '%s'!", sMessage.c_str() );
}

void MessageManager::Unsubscribe( IMessageSubscriber *pSubscriber, const CStdString &sMessage )
{
	if( m_MessageToSubscribers[sMessage].erase( pSubscriber ) == 0 )
		LOG->Warn( "Trying to unsubscribe an unknown subscriber from message '%s'!", sMessage.c_str() );
}

bool MessageManager::IsSubscribed( const IMessageSubscriber *pSubscriber, const CStdString &sMessage ) const
{
	// Uses find, not operator[], because a query must not add an empty entry to the map.
	auto it = m_MessageToSubscribers.find( sMessage );
	return it != m_MessageToSubscribers.end() && it->second.count( const_cast<IMessageSubscriber *>( pSubscriber ) );
}

void MessageManager::Broadcast( const CStdString &sMessage ) const
{
	if( sMessage.empty() )
	{
		LOG->Warn( "Tried to broadcast an empty message!" );
		return;
	}
	auto it = m_MessageToSubscribers.find( sMessage );
	if( it == m_MessageToSubscribers.end() )
		return;
	// Map entries are never erased, so the set outlives the broadcast.
	const SubscriberSet &live = it->second;
	// Handlers may change the live set, which could invalidate an iterator walking it, so the loop
	// walks a copy and checks each pointer against the live set before using it. With A, B and C
	// subscribed, if A removes B and adds D, then A and C are called and D waits for the next
	// broadcast.
	const std::vector<IMessageSubscriber *> aSnapshot( live.begin(), live.end() );
	for( IMessageSubscriber *p: aSnapshot )
		if( live.count( p ) )
			p->HandleMessage( sMessage );
}

namespace
{
int Broadcast( MessageManager *p, lua_State *L )
{
	// Raises a Lua error unless the argument is a string or a number, which Lua converts to text.
	const char *szMessage = luaL_checkstring( L, 1 );
	p->Broadcast( szMessage );
	return 0;
}
const LuaMethod<MessageManager> g_MessageManagerMethods[] = {
	{ "Broadcast", Broadcast },
	{ nullptr, nullptr }
};
}
REGISTER_LUA_SINGLETON_CLASS( MessageManager, g_MessageManagerMethods, "MESSAGEMAN", MESSAGEMAN )
