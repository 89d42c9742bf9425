/*
 * Keeps a selected index and a fractional offset in step, so that a jump of the index shows as
 * rows sliding. Load reads the metrics, clears the state, makes the rows and fills the list, in
 * that order. Input enters through Move or ChangeMusicUnlessLocked and ends in ChangeMusic, or in
 * WobblePush while locked. Update then runs the offset back to zero, repeats the step while a
 * direction is held, and moves the state on when its time is used up. Rows are not children of the
 * frame, so updating, drawing and tween timing visit them by hand.
 */
#include "core/global.h"
#include "widgets/WheelBase.h"
#include "actors/ActorUtil.h"
#include "config/PrefsManager.h"
#include "core/RageException.h"
#include "core/RageLog.h"
#include "core/RageMath.h"
#include "core/RageUtil.h"
#include "display/RageTextureID.h"
#include "engine/ScreenManager.h"
#include "gamestate/GameState.h"
#include "themes/ThemeManager.h"
#include <algorithm>
#include <cmath>

namespace
{
const float LOCKED_SLICE_SECONDS = 0.1f;
// The change sound never repeats faster than this while scrolling fast.
const float MIN_SECONDS_BETWEEN_CHANGE_SOUNDS = 1 / 15.0f;
// In entries per second. Below this, each automatic step plays its own sound; from here on the
// sound is paced by time.
const int FAST_SWITCH_SPEED = 15;
}

WheelBase::WheelBase() {}

WheelBase::~WheelBase()
{
	// Rows keep plain pointers to the records, so they are deleted before the records are.
	DeleteRows();
	for( WheelItemBaseData *p: m_WheelBaseItemsData )
		delete p;
	m_WheelBaseItemsData.clear();
}

void WheelBase::DeleteRows()
{
	for( WheelItemBase *p: m_WheelBaseItems )
		delete p;
	m_WheelBaseItems.clear();
}

void WheelBase::Load( const CStdString &sType )
{
	LOG->Trace( "WheelBase::Load('%s')", sType.c_str() );
	// The metrics come first because the row count is read from them. ResetState frees records
	// that old rows may still point at, and MakeRows then replaces those rows. The placeholder
	// goes in before the rebuild, which asserts that the list is not empty.
	LoadFromMetrics( sType );
	ResetState();
	MakeRows<WheelItemBase>( "WheelItemBase" );
	m_WheelState = STATE_SELECTING;
	BuildEmptyList( m_WheelBaseItemsData );
	RebuildWheelItems( REBUILD_ALL );
}

void WheelBase::LoadFromMetrics( const CStdString &sType )
{
	if( GetName().empty() )
		SetName( sType );
	SWITCH_SECONDS.Load( sType, "SwitchSeconds" );
	LOCKED_INITIAL_VELOCITY.Load( sType, "LockedInitialVelocity" );
	SCROLL_BAR_X.Load( sType, "ScrollBarX" );
	SCROLL_BAR_HEIGHT.Load( sType, "ScrollBarHeight" );
	ITEM_CURVE_X.Load( sType, "ItemCurveX" );
	NO_CURVING.Load( sType, "NoCurving" );
	ITEM_SPACING_Y.Load( sType, "ItemSpacingY" );
	WHEEL_3D_RADIUS.Load( sType, "Wheel3DRadius" );
	CIRCLE_PERCENT.Load( sType, "CirclePercent" );
	USE_3D.Load( sType, "Use3D" );
	NUM_WHEEL_ITEMS.Load( sType, "NumWheelItems" );
	WHEEL_ITEM_ON_DELAY_CENTER.Load( sType, "WheelItemOnDelayCenter" );
	WHEEL_ITEM_ON_DELAY_OFFSET.Load( sType, "WheelItemOnDelayOffset" );
	WHEEL_ITEM_OFF_DELAY_CENTER.Load( sType, "WheelItemOffDelayCenter" );
	WHEEL_ITEM_OFF_DELAY_OFFSET.Load( sType, "WheelItemOffDelayOffset" );

	// The ring is made from this: NaN must not reach an integer, and a
	// negative or huge count would make an empty or absurd ring.
	const float fNumItems = NUM_WHEEL_ITEMS;
	// The two spare rows count towards the limit: 998 gives exactly 1000 rows and passes, 998.5
	// rounds up to 1001 and is fatal. Zero passes and gives two rows.
	if( !std::isfinite( fNumItems ) || fNumItems < 0 || std::ceil( fNumItems + 2 ) > MAX_WHEEL_ITEMS )
		RageFatalError( "Metric '%s::NumWheelItems' malformed: \"%s\" (a number from 0 that gives at most %d rows)",
			sType.c_str(), THEME->GetMetric( sType, "NumWheelItems" ).c_str(), MAX_WHEEL_ITEMS );

	m_soundChangeMusic.Load( THEME->GetPathS( sType + " change" ) );
	m_soundLocked.Load( THEME->GetPathS( sType + " locked" ) );

	// The frame is given a bare pointer, so the old highlight has to leave it before reset deletes
	// the actor.
	if( m_pHighlight )
		RemoveChild( m_pHighlight.get() );
	m_pHighlight.reset( ActorUtil::MakeActor( RageTextureID( THEME->GetPathG( sType + " highlight" ) ) ) );
	m_pHighlight->SetName( "Highlight" );
	AddChild( m_pHighlight.get() );
	ActorUtil::RunOnCommand( *m_pHighlight, GetName() );

	// Taken out first so that a second Load does not list it as a child twice.
	RemoveChild( &m_ScrollBar );
	m_ScrollBar.SetX( SCROLL_BAR_X );
	m_ScrollBar.SetBarHeight( SCROLL_BAR_HEIGHT );
	AddChild( &m_ScrollBar );
}

void WheelBase::ResetState()
{
	// A second Load starts from a clean list, not on top of the old one.
	for( WheelItemBaseData *p: m_WheelBaseItemsData )
		delete p;
	m_WheelBaseItemsData.clear();
	m_bEmpty = true;
	m_pLastSelection = nullptr;
	m_iSelection = 0;
	m_fTimeLeftInState = 0;
	m_fPositionOffsetFromSelection = 0;
	m_iSwitchesLeftInSpinDown = 0;
	m_iMoving = 0;
	m_fTimeBeforeMovingBegins = 0;
	m_fLockedWheelVelocity = 0;
	m_sExpandedSectionName = "";
}

int WheelBase::WrapIndex( int i ) const
{
	const int s = (int) m_WheelBaseItemsData.size();
	ASSERT( s > 0 );
	// The remainder keeps the sign of i, hence the correction below: with 5 records, 7 becomes 2,
	// and -2 stays -2 and is lifted to 3.
	i %= s;
	return i < 0 ? i + s : i;
}

WheelBase::ItemPosition WheelBase::GetItemPosition( float fOffset ) const
{
	ItemPosition p;
	if( USE_3D )
	{
		// The rows share out an arc of CIRCLE_PERCENT of a full turn. With 0.5 and 10 rows,
		// neighbours are 0.314 radians apart, which the rotation below turns into 18 degrees.
		const float fCurve = CIRCLE_PERCENT * 2 * PI;
		const float fTheta = fOffset * fCurve / (float) NumRows();
		p.x = ( 1 - std::cos( fOffset / PI ) ) * ITEM_CURVE_X;
		p.y = std::sin( fTheta ) * WHEEL_3D_RADIUS;
		p.z = std::cos( fTheta ) * WHEEL_3D_RADIUS - 100;
		p.fRotationX = fTheta * 57.2957763671875f;
		return p;
	}
	// The straight form shifts rows above and below the middle to opposite sides. The cosine form
	// shifts both to the same side by the same amount. Either leaves the middle row at x 0.
	if( NO_CURVING )
		p.x = ITEM_CURVE_X * fOffset;
	else
		p.x = ( 1 - std::cos( fOffset / PI ) ) * ITEM_CURVE_X;
	p.y = ITEM_SPACING_Y * fOffset;
	// Only flat wheels snap to whole units; the 3D branch has already returned with its fractions.
	p.x = froundf( p.x );
	p.y = froundf( p.y );
	p.z = froundf( p.z );
	return p;
}

void WheelBase::SetItemPosition( Actor &item, float fOffset ) const
{
	const ItemPosition p = GetItemPosition( fOffset );
	item.SetXY( p.x, p.y );
	item.SetZ( p.z );
	item.SetRotationX( p.fRotationX );
}

void WheelBase::DrawPrimitives()
{
	// Outside in, so the middle row is drawn last, on top.
	const int n = NumRows();
	// With 9 rows this draws 0 to 3, and the second loop draws 8 down to 4. The frame's children,
	// highlight and scroll bar, follow on top of all rows.
	for( int i = 0; i < n / 2; ++i )
		DrawItem( i );
	for( int i = n - 1; i >= n / 2; --i )
		DrawItem( i );
	ActorFrame::DrawPrimitives();
}

void WheelBase::DrawItem( int i )
{
	const int n = NumRows();
	DrawItem( i, m_WheelBaseItems[i], ( i - n / 2 ) + m_fPositionOffsetFromSelection );
}

// With "NumWheelItems" 7 the ring has 9 rows and the limit is 3.5. At rest the outer rows, at -4
// and +4, are skipped; with the wheel offset by +0.5, row 0 stands at -3.5 and is drawn.
void WheelBase::DrawItem( int i, WheelItemBase *pItem, float fOffset )
{
	// The two spare rows are only drawn while in view.
	if( std::fabs( fOffset ) > NUM_WHEEL_ITEMS * 0.5f )
		return;
	// In the other states the tweens own the position, and setting it here would overwrite them on
	// every draw.
	if( m_WheelState == STATE_SELECTING || m_WheelState == STATE_LOCKED )
		SetItemPosition( *pItem, fOffset );
	pItem->SetPercentGray( ( m_WheelState == STATE_LOCKED && i != NumRows() / 2 ) ? 0.5f : 0 );
	pItem->Draw();
}

void WheelBase::Update( float fDeltaTime )
{
	ActorFrame::Update( fDeltaTime );
	// What follows integrates with the delta; a negative one is not a step
	// back in time.
	if( !( fDeltaTime > 0 ) )
		fDeltaTime = 0;
	UpdateItems( fDeltaTime );
	UpdateScrollbar();

	// Stops at exactly 0, the value that IsMoving and MoveStep compare with.
	if( m_iMoving != 0 )
		m_fTimeBeforeMovingBegins = std::max( 0.0f, m_fTimeBeforeMovingBegins - fDeltaTime );

	m_fTimeLeftInState -= fDeltaTime;
	if( m_fTimeLeftInState <= 0 )
		UpdateSwitch();

	if( m_WheelState == STATE_LOCKED && fDeltaTime > 0 )
	{
		// Fixed slices keep the spring stable through a long frame.
		const float k = LOCKED_INITIAL_VELOCITY;
		float fLeft = fDeltaTime;
		// A delta of 0.25 runs as 0.1, 0.1 and 0.05. The damping multiplies the velocity by 1 -
		// 4t, so a slice of 0.1 keeps 60% of it, while a single step of 0.6 would give -1.4 times
		// the velocity and make the wobble grow.
		while( fLeft > 0 )
		{
			const float t = std::min( fLeft, LOCKED_SLICE_SECONDS );
			fLeft -= t;
			float &fOffset = m_fPositionOffsetFromSelection;
			fOffset = clamp( fOffset, -0.3f, +0.3f );
			m_fLockedWheelVelocity += -fOffset * k;
			m_fLockedWheelVelocity += -m_fLockedWheelVelocity * t * 4;
			fOffset += m_fLockedWheelVelocity * t;
			// Snaps to exact rest, since IsSettled compares the offset with 0.
			if( std::fabs( fOffset ) < 0.01f && std::fabs( m_fLockedWheelVelocity ) < 0.01f )
			{
				fOffset = 0;
				m_fLockedWheelVelocity = 0;
			}
		}
	}

	if( IsMoving() )
	{
		// The offset counts entries. Scrolling by +1 it falls from 1 to 0, where ChangeMusic
		// raises it by one again; at speed 10 that is a step about every 0.1 seconds.
		m_fPositionOffsetFromSelection -= m_fSpinSpeed * m_iMoving * fDeltaTime;
		// Limits a long frame to one step: an offset of -3 becomes -1, and the single step below
		// brings it to 0.
		m_fPositionOffsetFromSelection = clamp( m_fPositionOffsetFromSelection, -1.0f, +1.0f );
		const int iSwitchSpeed = PREFSMAN->m_iMusicWheelSwitchSpeed;
		if( ( m_iMoving == -1 && m_fPositionOffsetFromSelection >= 0 ) || ( m_iMoving == +1 && m_fPositionOffsetFromSelection <= 0 ) )
		{
			ChangeMusic( m_iMoving );
			if( iSwitchSpeed < FAST_SWITCH_SPEED )
				m_soundChangeMusic.Play();
		}
		if( iSwitchSpeed >= FAST_SWITCH_SPEED && Actor::GetProgramTime() - m_fMovingSoundTime >= MIN_SECONDS_BETWEEN_CHANGE_SOUNDS )
		{
			m_fMovingSoundTime = Actor::GetProgramTime();
			m_soundChangeMusic.Play();
		}
	}
	else
	{
		// The slide slows as it nears the middle, and the constant part makes it arrive instead of
		// creeping. With SWITCH_SECONDS 0.1, an offset of 1 starts at 10.2 entries per second. The
		// max and min below end it at exactly 0.
		const float fSpin = 0.2f + std::fabs( m_fPositionOffsetFromSelection ) / SWITCH_SECONDS;
		float &fOffset = m_fPositionOffsetFromSelection;
		if( fOffset > 0 )
			fOffset = std::max( 0.0f, fOffset - fSpin * fDeltaTime );
		else if( fOffset < 0 )
			fOffset = std::min( 0.0f, fOffset + fSpin * fDeltaTime );
	}
}

void WheelBase::UpdateItems( float fDeltaTime )
{
	for( WheelItemBase *p: m_WheelBaseItems )
		p->Update( fDeltaTime );
}

void WheelBase::UpdateSwitch()
{
	switch( m_WheelState )
	{
	case STATE_SELECTING:
		m_fTimeLeftInState = 0;
		break;
	case STATE_TWEENING_ON_SCREEN:
		m_fTimeLeftInState = 0;
		if( GAMESTATE != nullptr && GAMESTATE->IsExtraStage2() )
		{
			m_WheelState = STATE_LOCKED;
			if( SCREENMAN != nullptr )
				SCREENMAN->PlayStartSound();
			// Clears any velocity left from an earlier lock, so the wheel does not start out
			// wobbling.
			m_fLockedWheelVelocity = 0;
		}
		else
			m_WheelState = STATE_SELECTING;
		break;
	case STATE_TWEENING_OFF_SCREEN:
		// The wheel stays in this state until TweenOnScreen gives it a new one.
		m_WheelState = STATE_WAITING_OFF_SCREEN;
		m_fTimeLeftInState = 0;
		break;
	case STATE_WAITING_OFF_SCREEN:
	case STATE_LOCKED:
		break;
	// A derived wheel that enters one of the remaining states has to handle it in its own
	// override.
	default:
		FAIL_M( ssprintf( "WheelBase::UpdateSwitch: state %d", (int) m_WheelState ) );
	}
}

void WheelBase::ChangeMusic( int iDist )
{
	const int s = (int) m_WheelBaseItemsData.size();
	if( s == 0 )
		return;
	// The selection moves before the rebuild, which works out the rows from it.
	m_iSelection = WrapIndex( m_iSelection + iDist );
	RebuildWheelItems( iDist );
	// Cancels the jump on screen. After a step of +1 from rest the new entry is in the middle row
	// but drawn at offset 1, where it stood before, and Update slides it to 0.
	m_fPositionOffsetFromSelection += iDist;
	// While auto-scrolling, Update paces the sound.
	if( !IsMoving() )
		m_soundChangeMusic.Play();
}

void WheelBase::WobblePush( int iDist )
{
	if( iDist == 0 )
		return;
	// Replaces the velocity rather than adding to it, so repeated pushes do not build up. The
	// distance gives only the sign.
	m_fLockedWheelVelocity = ( iDist > 0 ? 1 : -1 ) * LOCKED_INITIAL_VELOCITY;
	m_soundLocked.Play();
}

void WheelBase::Move( int iDist )
{
	// Repeats of the held direction, or a second release, change nothing.
	if( iDist == m_iMoving )
		return;
	if( IsLocked() )
	{
		WobblePush( iDist );
		return;
	}
	// Has to run while m_iMoving still holds the old direction, which a release uses to settle.
	if( !MoveStep( iDist ) )
		return;
	// The first step is taken at once, and scrolling waits a quarter of a second. With the delay
	// set before ChangeMusic, IsMoving is false there and this step plays its sound.
	m_fTimeBeforeMovingBegins = 0.25f;
	m_fSpinSpeed = (float) PREFSMAN->m_iMusicWheelSwitchSpeed;
	m_iMoving = iDist;
	if( iDist != 0 )
		ChangeMusic( iDist );
}

void WheelBase::ChangeMusicUnlessLocked( int iDist )
{
	LOG->Trace( "WheelBase::ChangeMusicUnlessLocked(%i)", iDist );
	if( IsLocked() )
		WobblePush( iDist );
	else
		ChangeMusic( iDist );
}

bool WheelBase::MoveStep( int iDist )
{
	switch( m_WheelState )
	{
	case STATE_SELECTING:
	case STATE_SELECTING_MUSIC:
		break;
	case STATE_FLYING_OFF_BEFORE_NEXT_SORT:
	case STATE_FLYING_ON_AFTER_NEXT_SORT:
		// In these two states a held direction may be let go, but no new one may start.
		if( iDist != 0 )
			return false;
		break;
	default:
		return false;
	}
	// Only a release during auto-scroll gets in here. With direction +1 and offset 0.1 the wheel
	// takes one more step, to 1.1, and slides from there; at 0.6 the current entry just settles.
	if( m_iMoving != 0 && iDist == 0 && m_fTimeBeforeMovingBegins == 0 )
	{
		// Released close to the next entry: settle on it rather than back.
		if( std::fabs( m_fPositionOffsetFromSelection ) < 0.25f )
			ChangeMusic( m_iMoving );
		OnAutoScrollReleased();
	}
	return true;
}

bool WheelBase::IsSettled() const
{
	return m_iMoving == 0 && ( m_WheelState == STATE_SELECTING || m_WheelState == STATE_LOCKED ) && m_fPositionOffsetFromSelection == 0;
}

bool WheelBase::Select()
{
	LOG->Trace( "WheelBase::Select()" );
	m_iMoving = 0;
	if( m_bEmpty || m_WheelBaseItemsData.empty() )
		return false;
	WheelItemBaseData *pData = m_WheelBaseItemsData[WrapIndex( m_iSelection )];
	switch( pData->m_Type )
	{
	case TYPE_GENERIC:
		m_pLastSelection = pData;
		break;
	case TYPE_SECTION:
		// Choosing the open section again closes it. Only the name changes here; the data list
		// stays as it is.
		if( m_sExpandedSectionName == pData->m_sText )
			m_sExpandedSectionName = "";
		else
			m_sExpandedSectionName = pData->m_sText;
		m_soundExpand.Play();
		break;
	default:
		FAIL_M( ssprintf( "WheelBase::Select: type %d", (int) pData->m_Type ) );
	}
	return false;
}

int WheelBase::FirstVisibleIndex()
{
	// May be negative near the start of the list: selection 1 with 9 rows gives -3, which wraps to
	// 17 in a list of 20.
	const int iFirst = m_iSelection - NumRows() / 2;
	if( m_iSelection > (int) m_WheelBaseItemsData.size() - 1 )
		m_iSelection = 0;
	return m_WheelBaseItemsData.empty() ? 0 : WrapIndex( iFirst );
}

void WheelBase::RebuildWheelItems( int iDist )
{
	const int n = NumRows();
	const int iFirst = m_iSelection - n / 2;
	// Happens when the last record was selected and removed. With index 4 selected and 4 records
	// left, the selection becomes 0, and the middle row's index 4 wraps to 0 as well.
	if( m_iSelection > (int) m_WheelBaseItemsData.size() - 1 )
		m_iSelection = 0;
	ASSERT( m_WheelBaseItemsData.size() );
	if( n == 0 )
		return;

	// A step of a whole ring or more brings every row into view.
	if( iDist == REBUILD_ALL || iDist >= n || iDist <= -n )
	{
		// A list shorter than the ring repeats, so a lone placeholder fills every row.
		for( int i = 0; i < n; ++i )
			m_WheelBaseItems[i]->Load( m_WheelBaseItemsData[WrapIndex( iFirst + i )] );
		return;
	}
	if( iDist > 0 )
	{
		// For a step of +1 in 9 rows, old rows 1 to 8 become 0 to 7 with their contents, and old
		// row 0 becomes row 8, the one row to reload. A negative step mirrors this at the front.
		std::rotate( m_WheelBaseItems.begin(), m_WheelBaseItems.begin() + iDist, m_WheelBaseItems.end() );
		for( int i = n - iDist; i < n; ++i )
			m_WheelBaseItems[i]->Load( m_WheelBaseItemsData[WrapIndex( iFirst + i )] );
	}
	else if( iDist < 0 )
	{
		std::rotate( m_WheelBaseItems.begin(), m_WheelBaseItems.end() + iDist, m_WheelBaseItems.end() );
		for( int i = 0; i < -iDist; ++i )
			m_WheelBaseItems[i]->Load( m_WheelBaseItemsData[WrapIndex( iFirst + i )] );
	}
}

void WheelBase::AddItem( WheelItemBaseData *pData )
{
	ASSERT( pData != nullptr );
	m_WheelBaseItemsData.push_back( pData );
	const int iVisible = FirstVisibleIndex();
	const int s = (int) m_WheelBaseItemsData.size();
	if( m_bEmpty )
	{
		// The flag is cleared first because RemoveItem does nothing on an empty wheel. The new
		// record is already in the list, so taking out the placeholder cannot empty it and bring
		// another one in.
		m_bEmpty = false;
		RemoveItem( 0 ); // the placeholder
	}
	if( s - iVisible >= 0 && s - iVisible < NumRows() )
		RebuildWheelItems( REBUILD_ALL );
}

void WheelBase::RemoveItem( int iIndex )
{
	if( m_bEmpty || iIndex < 0 || iIndex >= (int) m_WheelBaseItemsData.size() )
		return;
	WheelItemBaseData *pData = m_WheelBaseItemsData[iIndex];
	// The last selection points into the list without owning the record, so it must be dropped
	// before the delete.
	if( m_pLastSelection == pData )
		m_pLastSelection = nullptr;
	delete pData;
	m_WheelBaseItemsData.erase( m_WheelBaseItemsData.begin() + iIndex );
	if( m_WheelBaseItemsData.empty() )
	{
		m_bEmpty = true;
		BuildEmptyList( m_WheelBaseItemsData );
	}
	// Until this reload, rows may still point at the deleted record. The list has been refilled
	// above if it ran empty, as the rebuild requires.
	RebuildWheelItems( REBUILD_ALL );
}

void WheelBase::BuildEmptyList( std::vector<WheelItemBaseData *> &list )
{
	if( list.empty() )
		list.push_back( new WheelItemBaseData( TYPE_GENERIC, "- EMPTY -", RageColor( 1, 0, 0, 1 ) ) );
}

WheelItemBaseData *WheelBase::GetItem( int iIndex ) const
{
	if( m_bEmpty || iIndex < 0 || iIndex >= (int) m_WheelBaseItemsData.size() )
		return nullptr;
	return m_WheelBaseItemsData[iIndex];
}

WheelItemBaseData *WheelBase::GetLastSelectedItem() const
{
	return m_bEmpty ? nullptr : m_pLastSelection;
}

void WheelBase::UpdateScrollbar()
{
	const int n = NumRows();
	const int s = (int) m_WheelBaseItemsData.size();
	if( n >= s )
	{
		m_ScrollBar.SetPercentage( 0, 1 );
		return;
	}
	// Taking off the offset makes the bar glide with the rows instead of jumping. For 100 records,
	// 10 rows and selection 20 at rest, the bar covers 0.15 to 0.25.
	const float fAt = m_iSelection - m_fPositionOffsetFromSelection;
	const float fCentre = fAt / s;
	const float fHalf = ( float( n ) / s ) * 0.5f;
	m_ScrollBar.SetPercentage( fCentre - fHalf, fCentre + fHalf );
}

void WheelBase::PlayCommandOn( Actor &actor, const CStdString &sCommand )
{
	ActorUtil::LoadAndPlayCommand( actor, GetName(), sCommand );
}

float WheelBase::GetTweenTimeLeft() const
{
	float f = ActorFrame::GetTweenTimeLeft();
	for( const WheelItemBase *p: m_WheelBaseItems )
		f = std::max( f, p->GetTweenTimeLeft() );
	return f;
}

void WheelBase::TweenOnScreen( bool bChangingSort )
{
	m_WheelState = STATE_TWEENING_ON_SCREEN;
	const int n = NumRows();
	if( m_pHighlight )
	{
		SetItemPosition( *m_pHighlight, 0 );
		PlayCommandOn( *m_pHighlight, "StartOn" );
		if( bChangingSort )
		{
			m_pHighlight->BeginTweening( std::fabs( n / 2 - WHEEL_ITEM_ON_DELAY_CENTER ) * WHEEL_ITEM_ON_DELAY_OFFSET );
			PlayCommandOn( *m_pHighlight, "FinishOnSort" );
		}
		else
			PlayCommandOn( *m_pHighlight, "FinishOn" );
	}
	m_ScrollBar.SetX( SCROLL_BAR_X + 30 );
	// The first tween changes nothing and serves as a pause; the second carries the bar in to its
	// place.
	m_ScrollBar.BeginTweening( bChangingSort ? 0.2f : 0.7f );
	m_ScrollBar.BeginTweening( 0.2f, TWEEN_ACCELERATE );
	m_ScrollBar.SetX( SCROLL_BAR_X );

	TweenOnScreenItems( bChangingSort );
	if( bChangingSort )
		HurryTweening( 0.25f );
	// Measured after the hurrying, so the state lasts as long as the shortened tweens plus a small
	// margin. UpdateSwitch then ends it.
	m_fTimeLeftInState = GetTweenTimeLeft() + 0.1f;
}

void WheelBase::TweenOnScreenItems( bool bChangingSort )
{
	const int n = NumRows();
	for( int i = 0; i < n; ++i )
	{
		WheelItemBase &row = *m_WheelBaseItems[i];
		SetItemPosition( row, ( i - n / 2 ) + m_fPositionOffsetFromSelection );
		PlayCommandOn( row, "StartOn" );
		// Staggers the rows by their distance from the centre metric: with centre 4 and offset
		// 0.05, row 4 starts at once and row 0 after 0.2 seconds.
		row.BeginTweening( std::fabs( i - WHEEL_ITEM_ON_DELAY_CENTER ) * WHEEL_ITEM_ON_DELAY_OFFSET );
		PlayCommandOn( row, "FinishOn" );
		if( bChangingSort )
			row.HurryTweening( 0.25f );
	}
}

void WheelBase::TweenOffScreen( bool bChangingSort )
{
	m_WheelState = STATE_TWEENING_OFF_SCREEN;
	const int n = NumRows();
	if( m_pHighlight )
	{
		SetItemPosition( *m_pHighlight, 0 );
		PlayCommandOn( *m_pHighlight, "StartOff" );
		if( bChangingSort )
		{
			// The on-delay metrics, as the highlight's on-tween uses.
			m_pHighlight->BeginTweening( std::fabs( n / 2 - WHEEL_ITEM_ON_DELAY_CENTER ) * WHEEL_ITEM_ON_DELAY_OFFSET );
			PlayCommandOn( *m_pHighlight, "FinishOffSort" );
		}
		else
			PlayCommandOn( *m_pHighlight, "FinishOff" );
	}
	// Begun before SetX, so that the new x is where the tween ends.
	m_ScrollBar.BeginTweening( 0.2f, TWEEN_ACCELERATE );
	m_ScrollBar.SetX( SCROLL_BAR_X + 30 );

	TweenOffScreenItems( bChangingSort );
	if( bChangingSort )
		HurryTweening( 0.25f );
	m_fTimeLeftInState = GetTweenTimeLeft() + 0.1f;
}

void WheelBase::TweenOffScreenItems( bool bChangingSort )
{
	const int n = NumRows();
	for( int i = 0; i < n; ++i )
	{
		WheelItemBase &row = *m_WheelBaseItems[i];
		SetItemPosition( row, ( i - n / 2 ) + m_fPositionOffsetFromSelection );
		PlayCommandOn( row, "StartOff" );
		row.BeginTweening( std::fabs( i - WHEEL_ITEM_OFF_DELAY_CENTER ) * WHEEL_ITEM_OFF_DELAY_OFFSET );
		PlayCommandOn( row, "FinishOff" );
		// The frame's own hurrying does not cover the rows, which are not its children.
		if( bChangingSort )
			row.HurryTweening( 0.25f );
	}
}
