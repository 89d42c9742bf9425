#ifndef WHEEL_BASE_H
#define WHEEL_BASE_H

// The scrolling item wheel menu screens choose one entry of a long list
// with. The data list (one record per entry) is kept apart from a small
// fixed ring of row actors: the selected entry sits in the middle row,
// a step shifts the ring and reloads only the rows that came into view, and
// a fractional offset slides the rows to rest. It owns a highlight over the
// middle row, a scroll bar, the "change", expand and "locked" sounds, the
// tweens on and off the screen, and a locked state that refuses to move and
// wobbles back when pushed.
//
// Derived wheels (music, rooms) override the virtual operations below; the
// numbering of WheelState is shared with them. The owner names nothing: the
// metrics group is Load's argument, and the tween commands are looked up in
// the group named after the wheel actor (Load names it after the group
// unless it was named before).

#include "core/global.h"
#include "actors/ActorFrame.h"
#include "sound/RageSound.h"
#include "themes/ThemeMetric.h"
#include "widgets/ScrollBar.h"
#include "widgets/WheelItemBase.h"
#include "widgets/WheelItemBaseData.h"
#include <cmath>
#include <memory>
#include <vector>

enum WheelState
{
	STATE_SELECTING,
	STATE_SELECTING_MUSIC,
	STATE_FLYING_OFF_BEFORE_NEXT_SORT,
	STATE_FLYING_ON_AFTER_NEXT_SORT,
	STATE_TWEENING_ON_SCREEN,
	STATE_TWEENING_OFF_SCREEN,
	STATE_WAITING_OFF_SCREEN,
	STATE_ROULETTE_SPINNING,
	STATE_ROULETTE_SLOWING_DOWN,
	STATE_RANDOM_SPINNING,
	STATE_LOCKED,
};

class WheelBase: public ActorFrame
{
public:
	// The ring refresh that reloads every row.
	static const int REBUILD_ALL = -999999;
	// More rows than this is a theme error.
	static const int MAX_WHEEL_ITEMS = 1000;

	WheelBase();
	~WheelBase() override;

	void DrawPrimitives() override;
	void Update( float fDeltaTime ) override;

	// Reads the metrics, sounds and highlight of group sType (fatal when
	// "NumWheelItems" is not a usable row count), resets the state, makes
	// the ring of rows and fills the list with the placeholder.
	virtual void Load( const CStdString &sType );
	// Draws ring row i at its offset from the middle.
	virtual void DrawItem( int i );
	// Places and draws one row; rows out of view are skipped.
	virtual void DrawItem( int i, WheelItemBase *pItem, float fOffset );
	// One step of iDist entries (also the auto-scroll's step).
	virtual void ChangeMusic( int iDist );
	virtual bool IsSettled() const;
	// Whether the choice can end the screen; a generic wheel always says
	// false and its screen reads GetLastSelectedItem.
	virtual bool Select();
	// iDist: the step just taken, or REBUILD_ALL.
	virtual void RebuildWheelItems( int iDist );
	virtual void RemoveItem( int iIndex );
	virtual int GetNumItems() const { return (int) m_WheelBaseItemsData.size(); }
	// Runs when the time left in the state is used up.
	virtual void UpdateSwitch();
	virtual void UpdateItems( float fDeltaTime );
	virtual void TweenOnScreenItems( bool bChangingSort );
	virtual void TweenOffScreenItems( bool bChangingSort );
	// Whether a move may start or stop now.
	virtual bool MoveStep( int iDist );
	// Called when a held move is released while the wheel auto-scrolls.
	virtual void OnAutoScrollReleased() {}
	// Adds the placeholder to an empty list.
	virtual void BuildEmptyList( std::vector<WheelItemBaseData *> &list );
	virtual void UpdateScrollbar();

	// Takes ownership.
	void AddItem( WheelItemBaseData *pData );
	// Null when the wheel is empty or iIndex is out of range.
	WheelItemBaseData *GetItem( int iIndex ) const;
	WheelItemBaseData *GetLastSelectedItem() const;

	// A held direction key: -1, 0 (released) or +1.
	void Move( int iDist );
	void ChangeMusicUnlessLocked( int iDist );
	bool IsMoving() const { return m_iMoving != 0 && m_fTimeBeforeMovingBegins == 0; }
	void TweenOnScreen( bool bChangingSort );
	void TweenOffScreen( bool bChangingSort );

	struct ItemPosition { float x = 0, y = 0, z = 0, fRotationX = 0; };
	ItemPosition GetItemPosition( float fOffset ) const;
	void SetItemPosition( Actor &item, float fOffset ) const;
	// The data index shown in ring row 0.
	int FirstVisibleIndex();

	// Read-outs for the owning screen, tools and tests.
	WheelState GetState() const { return m_WheelState; }
	int GetCurrentIndex() const { return m_iSelection; }
	float GetPositionOffset() const { return m_fPositionOffsetFromSelection; }
	float GetLockedWheelVelocity() const { return m_fLockedWheelVelocity; }
	float GetTimeLeftInState() const { return m_fTimeLeftInState; }
	int GetMovingDirection() const { return m_iMoving; }
	bool IsEmpty() const { return m_bEmpty; }
	const CStdString &GetExpandedSectionName() const { return m_sExpandedSectionName; }
	int GetNumRows() const { return (int) m_WheelBaseItems.size(); }
	WheelItemBase *GetRow( int i ) const { return m_WheelBaseItems[i]; }
	const ScrollBar &GetScrollBar() const { return m_ScrollBar; }
	Actor *GetHighlight() const { return m_pHighlight.get(); }
	// Seconds until the last tween of the wheel, its children and its rows.
	float GetTweenTimeLeft() const override;

protected:
	// The size of the ring: ceil("NumWheelItems" + 2), as Load made it.
	int NumRows() const { return (int) m_WheelBaseItems.size(); }
	// i wrapped into [0, size of the data list); the list is not empty.
	int WrapIndex( int i ) const;
	// Metrics, sounds, highlight and scroll bar of group sType.
	void LoadFromMetrics( const CStdString &sType );
	// The state reset of Load; deletes the old records and rows.
	void ResetState();
	// Replaces the ring with ceil("NumWheelItems" + 2) rows of class Row,
	// each given the type name sRowType.
	template<class Row> void MakeRows( const CStdString &sRowType )
	{
		DeleteRows();
		const int n = (int) std::ceil( NUM_WHEEL_ITEMS.GetValue() + 2 );
		for( int i = 0; i < n; ++i )
			m_WheelBaseItems.push_back( new Row( sRowType ) );
	}
	void DeleteRows();
	void PlayCommandOn( Actor &actor, const CStdString &sCommand );
	void WobblePush( int iDist );
	bool IsLocked() const { return m_WheelState == STATE_LOCKED; }

	ScrollBar m_ScrollBar;
	std::unique_ptr<Actor> m_pHighlight;
	std::vector<WheelItemBaseData *> m_WheelBaseItemsData;
	std::vector<WheelItemBase *> m_WheelBaseItems;
	WheelItemBaseData *m_pLastSelection = nullptr;
	bool m_bEmpty = true;
	int m_iSelection = 0;
	CStdString m_sExpandedSectionName;
	int m_iSwitchesLeftInSpinDown = 0;
	float m_fLockedWheelVelocity = 0;
	int m_iMoving = 0;
	// Program time (Actor::GetProgramTime) of the last paced change sound.
	float m_fMovingSoundTime = -1000;
	float m_fTimeBeforeMovingBegins = 0;
	float m_fSpinSpeed = 0;
	WheelState m_WheelState = STATE_SELECTING;
	float m_fTimeLeftInState = 0;
	float m_fPositionOffsetFromSelection = 0;

	RageSound m_soundChangeMusic;
	RageSound m_soundExpand; // loaded by wheels with sections
	RageSound m_soundLocked;

	ThemeMetric<float> SWITCH_SECONDS;
	ThemeMetric<float> LOCKED_INITIAL_VELOCITY;
	ThemeMetric<float> SCROLL_BAR_X;
	ThemeMetric<int> SCROLL_BAR_HEIGHT;
	ThemeMetric<float> ITEM_CURVE_X;
	ThemeMetric<bool> NO_CURVING;
	ThemeMetric<float> ITEM_SPACING_Y;
	ThemeMetric<float> WHEEL_3D_RADIUS;
	ThemeMetric<float> CIRCLE_PERCENT;
	ThemeMetric<bool> USE_3D;
	ThemeMetric<float> NUM_WHEEL_ITEMS;
	ThemeMetric<float> WHEEL_ITEM_ON_DELAY_CENTER;
	ThemeMetric<float> WHEEL_ITEM_ON_DELAY_OFFSET;
	ThemeMetric<float> WHEEL_ITEM_OFF_DELAY_CENTER;
	ThemeMetric<float> WHEEL_ITEM_OFF_DELAY_OFFSET;
};

#endif
