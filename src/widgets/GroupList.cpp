/*
 * Builds a scrolling column of group names, one bar and label per group, and keeps the selected
 * one in view. SetSelection works out the first visible row, m_iTop, between BeforeChange, which
 * takes the focus from the old row, and AfterChange, which scrolls the frame, shows or hides rows
 * and gives the focus to the new one. Up and Down step through the list and wrap at its ends. The
 * two tween methods slide the rows in and out sideways.
 */
#include "core/global.h"
#include "widgets/GroupList.h"
#include "core/RageUtil.h"
#include "songs/SongManager.h"
#include "themes/ThemeManager.h"
#include "themes/ThemeMetric.h"
#include <algorithm>

namespace
{
ThemeMetric<float> START_X( "GroupList", "StartX" );
ThemeMetric<float> START_Y( "GroupList", "StartY" );
ThemeMetric<float> SPACING_X( "GroupList", "SpacingX" );
ThemeMetric<float> SPACING_Y( "GroupList", "SpacingY" );
ThemeMetric<apActorCommands> SCROLL_TWEEN_COMMAND( "GroupList", "ScrollTweenCommand" );
ThemeMetric<apActorCommands> GAIN_FOCUS_ITEM_COMMAND( "GroupList", "GainFocusItemCommand" );
ThemeMetric<apActorCommands> LOSE_FOCUS_ITEM_COMMAND( "GroupList", "LoseFocusItemCommand" );
ThemeMetric<apActorCommands> GAIN_FOCUS_GROUP_COMMAND( "GroupList", "GainFocusGroupCommand" );
ThemeMetric<apActorCommands> LOSE_FOCUS_GROUP_COMMAND( "GroupList", "LoseFocusGroupCommand" );
ThemeMetric<apActorCommands> SHOW_ITEM_COMMAND( "GroupList", "ShowItemCommand" );
ThemeMetric<apActorCommands> HIDE_ITEM_COMMAND( "GroupList", "HideItemCommand" );

// Shared by both slides: the rows enter from this x and leave towards it.
const float OFF_SCREEN_X = 400;
}

GroupList::GroupList() {}
GroupList::~GroupList() {}

void GroupList::Load( const std::vector<CStdString> &asGroupNames )
{
	m_asLabels = asGroupNames;
	AddChild( &m_Frame );
	for( int i = 0; i < (int) m_asLabels.size(); ++i )
	{
		// Each actor is allocated on its own, so the addresses handed to the frames stay valid
		// when the vectors grow.
		m_sprButtons.emplace_back( new Sprite );
		m_textLabels.emplace_back( new BitmapText );
		m_ButtonFrames.emplace_back( new ActorFrame );
		Sprite &bar = *m_sprButtons.back();
		BitmapText &label = *m_textLabels.back();
		ActorFrame &frame = *m_ButtonFrames.back();

		bar.Load( RageTextureID( THEME->GetPathG( "GroupList bar" ) ) );
		label.LoadFromFont( THEME->GetPathF( "GroupList label" ) );
		label.SetShadowLength( 2 );
		// The label shows the shortened name, while m_asLabels keeps the full one for the colour
		// lookup below.
		label.SetText( SongManager::ShortenGroupNameStatic( m_asLabels[i] ) );
		frame.AddChild( &bar );
		frame.AddChild( &label );
		m_Frame.AddChild( &frame );

		const float x = START_X + i * SPACING_X, y = START_Y + i * SPACING_Y;
		bar.SetXY( x, y );
		label.SetXY( x, y );

		if( i == 0 )
			label.SetRainbow( true );
		else if( SONGMAN )
			label.SetDiffuse( SONGMAN->GetSongGroupColor( m_asLabels[i] ) );

		// Stored the other way round on purpose: the after-change step then
		// plays the show or hide command of every item once.
		m_bHidden.push_back( !OffScreen( i ) );
		ResetTextSize( i );
	}
	AfterChange();
}

void GroupList::ResetTextSize( int i )
{
	BitmapText &label = *m_textLabels[i];
	const float fLabelWidth = label.GetUnzoomedWidth();
	const float fBarWidth = m_sprButtons[i]->GetZoomedWidth();
	// Squeezes a long name to the bar's width: a bar of 160 and a text of 400 give 0.4, while a
	// text of 100 is capped at 0.8. An empty text has no width to divide by and takes the cap.
	label.SetZoomX( fLabelWidth > 0 ? std::min( 0.8f, fBarWidth / fLabelWidth ) : 0.8f );
	label.SetZoomY( 0.8f );
}

void GroupList::BeforeChange()
{
	if( m_asLabels.empty() )
		return;
	// Has to run while m_iSelection still names the old row.
	const int i = m_iSelection;
	m_sprButtons[i]->RunCommands( LOSE_FOCUS_ITEM_COMMAND.GetValue() );
	m_textLabels[i]->RunCommands( LOSE_FOCUS_ITEM_COMMAND.GetValue() );
	m_ButtonFrames[i]->RunCommands( LOSE_FOCUS_GROUP_COMMAND.GetValue() );
}

void GroupList::AfterChange()
{
	// Stopping first keeps quick changes from queueing their scrolls. The command then sets up the
	// tween for which SetY gives the goal: with m_iTop at 3 and a spacing of 40 the frame moves to
	// -120.
	m_Frame.StopTweening();
	m_Frame.RunCommands( SCROLL_TWEEN_COMMAND.GetValue() );
	m_Frame.SetY( -m_iTop * SPACING_Y );

	for( int i = 0; i < (int) m_asLabels.size(); ++i )
	{
		// Compares with the stored state, so a row gets its show or hide command when it crosses
		// the edge and not on each change.
		const bool bHidden = OffScreen( i );
		if( bHidden && !m_bHidden[i] )
		{
			m_sprButtons[i]->RunCommands( HIDE_ITEM_COMMAND.GetValue() );
			m_textLabels[i]->RunCommands( HIDE_ITEM_COMMAND.GetValue() );
		}
		else if( !bHidden && m_bHidden[i] )
		{
			m_sprButtons[i]->RunCommands( SHOW_ITEM_COMMAND.GetValue() );
			m_textLabels[i]->RunCommands( SHOW_ITEM_COMMAND.GetValue() );
			// Fits the text again, as the show command may have changed the label's zoom.
			ResetTextSize( i );
		}
		m_bHidden[i] = bHidden;
	}

	if( m_asLabels.empty() )
		return;
	const int i = m_iSelection;
	m_sprButtons[i]->RunCommands( GAIN_FOCUS_ITEM_COMMAND.GetValue() );
	m_textLabels[i]->RunCommands( GAIN_FOCUS_ITEM_COMMAND.GetValue() );
	m_ButtonFrames[i]->RunCommands( GAIN_FOCUS_GROUP_COMMAND.GetValue() );
}

void GroupList::SetSelection( int iSelection )
{
	const int iCount = (int) m_asLabels.size();
	if( iCount == 0 )
		return;
	// An index outside the list is a caller's error and stops here; an empty list has already
	// returned above.
	ASSERT_M( iSelection >= 0 && iSelection < iCount, ssprintf( "%d/%d", iSelection, iCount ) );
	BeforeChange();
	m_iSelection = iSelection;
	// The selection stays on the fourth row while it can.
	if( iCount <= MAX_GROUPS_ONSCREEN || iSelection < 4 )
		m_iTop = 0;
	else if( iSelection < iCount - 3 )
		m_iTop = iSelection - 3;
	else
		m_iTop = iCount - MAX_GROUPS_ONSCREEN;
	// Together the two checks state the rule of the scrolling: the selected row lies within the
	// visible window. In a list of 20 that is too long for the screen, selection 10 gives m_iTop
	// 7.
	ASSERT_M( m_iTop <= m_iSelection, "m_iTop <= m_iSelection" );
	ASSERT_M( m_iTop + MAX_GROUPS_ONSCREEN > m_iSelection, "m_iTop+MAX_GROUPS_ONSCREEN > m_iSelection" );
	AfterChange();
}

void GroupList::Up()
{
	const int iCount = (int) m_asLabels.size();
	if( iCount == 0 )
		return;
	BeforeChange();
	// Adding iCount first keeps the sum from going below zero: in a list of five, row 0 steps to (
	// 0 + 4 ) % 5, which is row 4.
	SetSelection( ( m_iSelection + iCount - 1 ) % iCount );
	AfterChange();
}

void GroupList::Down()
{
	const int iCount = (int) m_asLabels.size();
	if( iCount == 0 )
		return;
	BeforeChange();
	SetSelection( ( m_iSelection + 1 ) % iCount );
	AfterChange();
}

void GroupList::TweenOnScreen()
{
	for( int i = 0; i < (int) m_asLabels.size(); ++i )
	{
		// Rows start 0.1 s apart, counted from the top visible one, so the third visible row waits
		// 0.2 s. Rows above the window count as 0.
		const float fOffset = (float) std::max( 0, i - m_iTop );
		for( Actor *p: { (Actor *) m_sprButtons[i].get(), (Actor *) m_textLabels[i].get() } )
		{
			p->SetX( OFF_SCREEN_X );
			p->Sleep( fOffset * 0.1f );
			p->BeginTweening( 0.2f, TWEEN_BOUNCE_END );
			p->SetX( 0 );
			if( OffScreen( i ) )
			{
				// A row outside the window takes its hidden look and jumps to the end of its
				// tweens, so it does not slide through the picture.
				p->RunCommands( HIDE_ITEM_COMMAND.GetValue() );
				p->FinishTweening();
			}
		}
	}
}

void GroupList::TweenOffScreen()
{
	// Covers just the visible rows; the minimum keeps a list shorter than the window within its
	// bounds.
	const int iEnd = std::min( (int) m_asLabels.size(), m_iTop + MAX_GROUPS_ONSCREEN );
	for( int i = m_iTop; i < iEnd; ++i )
	{
		const float fOffset = (float) ( i - m_iTop );
		for( Actor *p: { (Actor *) m_sprButtons[i].get(), (Actor *) m_textLabels[i].get() } )
		{
			// The selected row waits a fixed second instead of its turn, so the choice stays
			// readable while the other rows leave.
			p->Sleep( i == m_iSelection ? 1.0f : fOffset * 0.1f );
			p->BeginTweening( 0.2f, TWEEN_BOUNCE_BEGIN );
			p->SetX( OFF_SCREEN_X );
		}
	}
}
