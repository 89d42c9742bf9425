/*
 * Runs the items of a battle for one player: combos earn them, slots hold them, and using one
 * launches an attack at the opponent. Load must come first, as it reads the item types from the
 * theme and stores the player state that the other steps need. Update then watches the combo and
 * lets players without a human spend items. The item types are shared by all inventories and are
 * read again on each Load.
 */
#include "core/global.h"
#include "gamestate/Inventory.h"
#include "config/PrefsManager.h"
#include "core/RageMath.h"
#include "core/RageTimer.h"
#include "core/RageUtil.h"
#include "core/RandomGenerator.h"
#include "gamestate/GameState.h"
#include "gamestate/GameStateServices.h"
#include "gamestate/PlayerState.h"
#include "gamestate/StatsManager.h"
#include "songs/Song.h"
#include "themes/ThemeManager.h"

namespace
{
std::vector<Inventory::ItemDef> g_Items;

// The battle damage messages: one per attack level.
const int SM_BattleDamageLevel1 = 33;

float Metric( const char *szName, float fDefault )
{
	return THEME && THEME->HasMetric( "Inventory", szName ) ? THEME->GetMetricF( "Inventory", szName ) : fDefault;
}

void ReloadItems()
{
	g_Items.clear();
	if( THEME == nullptr )
		return;
	const float fNumItems = Metric( "NumItemTypes", 0 );
	// The theme numbers its items from 1: a count of 3 reads Item1 to Item3. Levels also start at
	// 1 there but are kept from 0, so a theme level of 1 becomes 0.
	for( int i = 1; i - 1 < fNumItems; ++i )
	{
		Inventory::ItemDef def;
		def.iLevel = THEME->GetMetricI( "Inventory", ssprintf( "Item%dLevel", i ) ) - 1;
		def.iCombo = THEME->GetMetricI( "Inventory", ssprintf( "Item%dCombo", i ) );
		def.sEffect = THEME->GetMetric( "Inventory", ssprintf( "Item%dEffect", i ) );
		g_Items.push_back( def );
	}
}

void LoadSound( RageSound &sound, const CStdString &sName )
{
	if( THEME == nullptr )
		return;
	const CStdString sPath = THEME->GetPathS( "Inventory " + sName, true );
	if( !sPath.empty() )
		sound.Load( sPath, true );
}
}

const std::vector<Inventory::ItemDef> &Inventory::GetItemDefs() { return g_Items; }

// An inventory may be created only in battle mode; anything else fails the assertion.
Inventory::Inventory()
{
	ASSERT( GAMESTATE && GAMESTATE->m_PlayMode == PLAY_MODE_BATTLE );
}

Inventory::~Inventory() = default;

// Keeps the pointer without owning it, so the player state must outlive its use here. Loading
// again discards the old sounds and forgets the last combo.
void Inventory::Load( PlayerState *pPlayerState )
{
	ReloadItems();
	m_pPlayerState = pPlayerState;
	m_iLastSeenCombo = 0;
	m_vpSoundUseItem.clear();
	if( GAMESTATE->m_PlayMode != PLAY_MODE_BATTLE )
		return;
	LoadSound( m_soundAcquireItem, "aquire item" );
	for( unsigned i = 0; i < g_Items.size(); ++i )
	{
		m_vpSoundUseItem.emplace_back( new RageSound );
		LoadSound( *m_vpSoundUseItem.back(), ssprintf( "use item %u", i + 1 ) );
	}
	LoadSound( m_soundItemEnding, "item ending" );
}

void Inventory::Update( float fDeltaTime )
{
	Actor::Update( fDeltaTime );
	if( m_pPlayerState == nullptr )
		return;
	if( m_pPlayerState->m_bAttackEndedThisUpdate )
		m_soundItemEnding.Play();

	const PlayerNumber pn = m_pPlayerState->m_PlayerNumber;
	if( STATSMAN && pn >= 0 && pn < NUM_PLAYERS )
	{
		const int iOldCombo = m_iLastSeenCombo;
		const int iNewCombo = STATSMAN->m_CurStageStats.m_player[pn].iCurCombo;
		if( iNewCombo != iOldCombo )
		{
			m_iLastSeenCombo = iNewCombo;
			const bool bBreak = PREFSMAN && PREFSMAN->m_bBreakComboToGetItem;
			for( unsigned i = 0; i < g_Items.size(); ++i )
			{
				const int iCombo = g_Items[i].iCombo;
				// For an item at combo 25, the normal rule awards it when the combo goes from 24
				// to 25, or jumps from 20 to 30. With the break rule a combo of 30 that falls to 0
				// earns it. Crossing the mark counts, not standing above it, so the item isn't
				// awarded again on each step.
				const bool bEarned = bBreak ? ( iNewCombo < iOldCombo && iOldCombo >= iCombo )
					: ( iOldCombo < iCombo && iNewCombo >= iCombo );
				if( bEarned )
				{
					AwardItem( i );
					// One change of the combo gives at most one item, the first match in the
					// theme's order.
					break;
				}
			}
		}
	}

	// Players no human controls spend their items now and then, at most once
	// a whole second of the clock.
	const Song *pSong = GAMESTATE->m_pCurSong.Get();
	if( m_pPlayerState->m_PlayerController != PC_HUMAN && pSong && GAMESTATE->m_fSongBeat < pSong->m_fLastBeat )
	{
		const double fNow = RageTimer::GetMicrosecondsSinceStart() / 1000000.0;
		// True only in the update where the whole second changes: a step of 0.03 from 12.98 to
		// 13.01 passes, one from 13.01 to 13.04 doesn't. The chance below thus doesn't depend on
		// the frame rate.
		if( (int64_t) ( fNow - fDeltaTime ) != (int64_t) fNow )
		{
			const float fRate = Metric( "ItemUseRateSeconds", 1 );
			// Each filled slot draws for itself: a rate of 4 gives it a chance of 1 in 4 each
			// second, and several may go at once. A rate of zero or less uses nothing and avoids
			// the division.
			for( int s = 0; s < PlayerState::NUM_INVENTORY_SLOTS; ++s )
				if( !m_pPlayerState->m_Inventory[s].IsBlank() && fRate > 0 && RandomFloat( 0, 1 ) < 1 / fRate )
					UseItem( s );
		}
	}
}

void Inventory::AwardItem( int iItemIndex )
{
	if( m_pPlayerState == nullptr || iItemIndex < 0 || iItemIndex >= (int) g_Items.size() )
		return;
	if( m_pPlayerState->m_PlayerController == PC_CPU )
		return;

	Attack *pSlots = m_pPlayerState->m_Inventory;
	int iSlot = -1;
	// Slot 1 is filled first, then the lowest blank one. When all are taken the new item is lost
	// and no sound plays.
	if( pSlots[1].IsBlank() )
		iSlot = 1;
	else
		for( int s = 0; s < PlayerState::NUM_INVENTORY_SLOTS && iSlot == -1; ++s )
			if( pSlots[s].IsBlank() )
				iSlot = s;
	if( iSlot == -1 )
		return;

	Attack a;
	a.level = g_Items[iItemIndex].iLevel;
	a.sModifiers = g_Items[iItemIndex].sEffect;
	a.fSecsRemaining = Metric( "ItemDurationSeconds", 0 );
	pSlots[iSlot] = a;
	m_soundAcquireItem.Play();
}

void Inventory::UseItem( int iSlot )
{
	if( m_pPlayerState == nullptr || iSlot < 0 || iSlot >= PlayerState::NUM_INVENTORY_SLOTS )
		return;
	Attack &slot = m_pPlayerState->m_Inventory[iSlot];
	if( slot.IsBlank() )
		return;
	// The copy is needed because the slot is a reference, and blanking it would wipe the attack
	// before it is launched.
	const Attack a = slot;
	slot.MakeBlank();

	// The sounds are per item type but picked by level: a level with no
	// sound of its own plays none.
	if( a.level >= 0 && a.level < (int) m_vpSoundUseItem.size() )
		m_vpSoundUseItem[a.level]->Play();

	const PlayerNumber pn = m_pPlayerState->m_PlayerNumber;
	const PlayerNumber pnOpponent = pn == PLAYER_1 ? PLAYER_2 : PLAYER_1;
	GAMESTATE->LaunchAttack( pnOpponent, a );

	// Level 0 takes 0.1 of the health and level 2 takes 0.3. A level below 0 would drain nothing
	// or add health, which the assertion rules out. The clamp keeps 0.2 less 0.3 at 0.
	const float fPercentHealthToDrain = ( a.level + 1 ) / 10.f;
	ASSERT( fPercentHealthToDrain > 0 );
	GAMESTATE->m_fBattleOpponentHealth = clamp( GAMESTATE->m_fBattleOpponentHealth - fPercentHealthToDrain, 0.f, 1.f );

	// The level is added to the first message number, so level 2 sends 35. Without the hook the
	// damage still counts, but no screen hears of it.
	if( GameStateServices::Flow().PostScreenMessage )
		GameStateServices::Flow().PostScreenMessage( SM_BattleDamageLevel1 + a.level );
}
