/* Puts the product's records (the .records section of embedded.S) after
   every other section of the image, so that tools/setrecords can give them
   another length without moving anything the code refers to. The default
   linker script stays in force around this. */
SECTIONS
{
  .records BLOCK(__section_alignment__) :
  {
    KEEP (*(.records))
  }
}
INSERT AFTER .reloc;
