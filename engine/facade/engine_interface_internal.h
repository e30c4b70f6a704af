// What the engine interface's files share among themselves (not part of the interface).
#pragma once

#include <cstdint>

class TVisor_Orvandal_Comun;

namespace facade_internal {

// The viewer that program-wide warnings are shown in (null: they are only logged).
void SetVisorAvisos(TVisor_Orvandal_Comun* visor);
// Registers the facade's services for the data elements (slow processes, questions).
void RegistraServicios();
// The watch of the storage cards: started by Inicializa2, stopped by the end.
void IniciaVigilanteTarjetas();
void ParaVigilanteTarjetas();
// The memory reader in use (SetLectorMemoria): available virtual and physical memory, bytes.
void LeeMemoria(uint64_t& virtual_disponible, uint64_t& fisica_disponible);

} // namespace facade_internal
