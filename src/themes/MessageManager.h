#ifndef MESSAGE_MANAGER_H
#define MESSAGE_MANAGER_H

// The message bus (global MESSAGEMAN): any part of the engine announces that
// something happened by name, without knowing who listens. Every call is made
// on the main thread; subscribers are called there, synchronously.

#include "core/global.h"
#include <map>
#include <set>

class IMessageSubscriber
{
public:
	virtual ~IMessageSubscriber() {}
	virtual void HandleMessage( const CStdString &sMessage ) = 0;
};

// The engine's own message names; any other text is an equally valid name.
enum Message
{
	Message_CurrentStyleChanged,
	Message_CurrentSongChanged,
	Message_CurrentStepsP1Changed,
	Message_CurrentStepsP2Changed,
	Message_CurrentCourseChanged,
	Message_CurrentTrailP1Changed,
	Message_CurrentTrailP2Changed,
	Message_EditStepsTypeChanged,
	Message_EditSourceStepsChanged,
	Message_EditSourceStepsTypeChanged,
	Message_EditPreferredDifficutyP1Changed,
	Message_EditPreferredDifficutyP2Changed,
	Message_EditPreferredCourseDifficutyP1Changed,
	Message_EditPreferredCourseDifficutyP2Changed,
	Message_GoalCompleteP1,
	Message_GoalCompleteP2,
	Message_NoteCrossed,
	Message_NoteWillCrossIn500Ms,
	Message_NoteWillCrossIn1000Ms,
	Message_NoteWillCrossIn1500Ms,
	Message_NoteWillCrossIn1Beat,
	Message_NoteWillCrossIn2Beats,
	Message_NoteWillCrossIn3Beats,
	Message_CardReadyP1,
	Message_CardReadyP2,
	Message_CardRemovedP1,
	Message_CardRemovedP2,
	Message_BeatCrossed,
	Message_MenuUpP1,
	Message_MenuUpP2,
	Message_MenuDownP1,
	Message_MenuDownP2,
	Message_MenuLeftP1,
	Message_MenuLeftP2,
	Message_MenuRightP1,
	Message_MenuRightP2,
	Message_MadeChoiceP1,
	Message_MadeChoiceP2,
	Message_CoinInserted,
	Message_SideJoinedP1,
	Message_SideJoinedP2,
	Message_PlayersFinalized,
	Message_AssistTickChanged,
	Message_AutosyncChanged,
	Message_OptionsListQuickChangeUpP1,
	Message_OptionsListQuickChangeUpP2,
	Message_OptionsListQuickChangeDownP1,
	Message_OptionsListQuickChangeDownP2,
	Message_OptionsListQuickChangeLeftP1,
	Message_OptionsListQuickChangeLeftP2,
	Message_OptionsListQuickChangeRightP1,
	Message_OptionsListQuickChangeRightP2,
	Message_OptionsListLeftP1,
	Message_OptionsListLeftP2,
	Message_OptionsListRightP1,
	Message_OptionsListRightP2,
	Message_OptionsListPopP1,
	Message_OptionsListPopP2,
	Message_OptionsListPushP1,
	Message_OptionsListPushP2,
	Message_OptionsListResetP1,
	Message_OptionsListResetP2,
	Message_OptionsListStartP1,
	Message_OptionsListStartP2,
	Message_OptionsListOpenedP1,
	Message_OptionsListOpenedP2,
	Message_OptionsListClosedP1,
	Message_OptionsListClosedP2,
	Message_LinkedMenuChange,
	NUM_MESSAGES,
	MESSAGE_INVALID = NUM_MESSAGES + 1
};
// "" for MESSAGE_INVALID.
CStdString MessageToString( Message m );

class MessageManager
{
public:
	// Stores itself in MESSAGEMAN and carries preference changes
	// ("<Name>Changed") onto the bus.
	MessageManager();
	~MessageManager();
	MessageManager( const MessageManager & ) = delete;
	MessageManager &operator=( const MessageManager & ) = delete;

	void Subscribe( IMessageSubscriber *pSubscriber, const CStdString &sMessage );
	void Subscribe( IMessageSubscriber *pSubscriber, Message m ) { Subscribe( pSubscriber, MessageToString( m ) ); }
	void Unsubscribe( IMessageSubscriber *pSubscriber, const CStdString &sMessage );
	void Unsubscribe( IMessageSubscriber *pSubscriber, Message m ) { Unsubscribe( pSubscriber, MessageToString( m ) ); }
	bool IsSubscribed( const IMessageSubscriber *pSubscriber, const CStdString &sMessage ) const;
	bool IsSubscribed( const IMessageSubscriber *pSubscriber, Message m ) const { return IsSubscribed( pSubscriber, MessageToString( m ) ); }

	// Delivers to the subscribers of the moment the broadcast starts, in
	// address order; one that is unsubscribed meanwhile (perhaps deleted by
	// an earlier handler) is skipped.
	void Broadcast( const CStdString &sMessage ) const;
	void Broadcast( Message m ) const { Broadcast( MessageToString( m ) ); }

private:
	typedef std::set<IMessageSubscriber *> SubscriberSet;
	std::map<CStdString, SubscriberSet> m_MessageToSubscribers;
};

extern MessageManager *MESSAGEMAN;

#endif
